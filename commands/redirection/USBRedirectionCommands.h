// The usbredirection command word: "connect" and "disconnect" in text mode
// (an interactive choice of the access point and the image) and in JSON mode
// (the agent's positional request, run as a nested command on the target).
#pragma once

#include <cstdint>
#include <string>

namespace vantrel {

// Lists the access points, reads the choice and the image, configures virtual media.
int connectUSBRedirection();
// Lists the enabled access points and disables the chosen one.
int disableUSBRedirectionInteractive();

// One whitespace-delimited word of standard input as a number below `count`; -1 otherwise.
std::int32_t readInstanceNumber(std::int64_t count);

// JSON "usbredirection" "connect" <instance> <y|n> <image> | "disconnect" <instance>.
// A failed request is a failure.
int jsonUsbRedirectionCommand();

}  // namespace vantrel
