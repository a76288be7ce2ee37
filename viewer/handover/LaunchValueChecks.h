// Checks of the values that an outside viewer's command line receives from
// a launch this program did not write (the portal's launch argument,
// BrindoSetup's own command line). Neither PuTTY nor TigerVNC's viewer
// accepts "--" to end its options, so each value must be what its place
// asks for: then no value can be read as a switch ("-proxycmd ...") or as a
// parameter setting ("via=...") of the program it is handed to. Each check
// holds the rule every outside value on a command line passes
// (platform/OutsideArgument.h) and adds what its place asks.
#pragma once

#include <string_view>

namespace lumikon {

// A host by the rule of every host from outside (platform::outsideHostFault)
// and an IPv4 or IPv6 address, or a host name: dot-separated labels of
// letters, digits, "-" and "_", none empty or longer than 63, none beginning
// or ending with "-", 253 characters in all at most.
bool isHostValue(std::string_view text);

// A port number: decimal digits only, 1 to 65535 (platform::portFromText).
bool isPortValue(std::string_view text);

// A user name: not empty, not beginning with "-", no blank and no control
// character (platform/OutsideArgument.h says which).
bool isUserNameValue(std::string_view text);

}  // namespace lumikon
