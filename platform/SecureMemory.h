// Overwriting secrets in memory in a way the compiler may not drop. The one
// wipe primitive: platform::Secret uses it, and so does every buffer that must
// hold a secret in a shape a Secret cannot (a fixed array a C interface reads).
#pragma once

#include <cstddef>
#include <string>

namespace platform {

void secureZero(void* bytes, std::size_t length);

// Overwrites all of `text`'s storage (its capacity, which may hold parts of
// an earlier, longer value) and empties it. A text that may or may not hold a
// secret (a copy of the command line) is wiped with it; unlike a Secret that
// takes it over, it does not mark the process as holding one.
void secureWipe(std::string& text) noexcept;

}  // namespace platform
