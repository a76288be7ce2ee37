// A value the managed system gave that a start hands to a local program's
// command line (the one-time user name to the terminal program, the host
// address to the legacy KVM viewer): judged by the one rule of every
// outside value there, and of every host (platform/OutsideArgument.h), and
// refused in the words every start says it in, text and JSON alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace vantrel {

// What the refusals call the values.
inline constexpr const char* kOneTimeUserName = "the one-time user name (RemoteID)";
inline constexpr const char* kKvmHostAddress = "the KVM host address";

// "Error: Rejected WHAT from the managed system: " and why, for a `value`
// that may not go onto a command line; empty when it may. The value itself
// is not repeated: it may hold line ends or a terminal's control sequences.
std::string managedSystemValueRefusal(std::string_view what, std::string_view value);

// The same for a host address, by the rule of every host from outside
// (platform::outsideHostFault): `joined` bytes share its argument.
std::string managedSystemHostRefusal(std::string_view what, std::string_view host, std::size_t joined);

}  // namespace vantrel
