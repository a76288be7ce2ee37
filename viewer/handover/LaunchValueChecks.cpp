/*
 * Judges by form alone whether a text can stand as a host, a port or a user name; nothing is
 * resolved or looked up. Each public check first applies a rule shared through the platform
 * folder, and those for hosts and user names then narrow it further. No state is kept, so calls
 * may come in any order.
 */
#include "viewer/handover/LaunchValueChecks.h"

#include "platform/OutsideArgument.h"
#include "platform/PortText.h"

#include <arpa/inet.h>

#include <algorithm>
#include <string>

namespace lumikon {

namespace {

constexpr std::size_t kLongestHostName = 253;
constexpr std::size_t kLongestLabel = 63;

bool isAddressLiteral(std::string_view text) {
    // inet_pton needs a terminated string, which a view does not promise.
    const std::string copy(text);
    unsigned char address[16];
    return ::inet_pton(AF_INET, copy.c_str(), address) == 1 || ::inet_pton(AF_INET6, copy.c_str(), address) == 1;
}

bool isLabelCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool isLabel(std::string_view label) {
    return !label.empty() && label.size() <= kLongestLabel && label.front() != '-' && label.back() != '-' &&
           std::all_of(label.begin(), label.end(), isLabelCharacter);
}

bool isHostName(std::string_view text) {
    if (text.empty() || text.size() > kLongestHostName) return false;
    for (std::size_t start = 0;;) {
        const std::size_t dot = text.find('.', start);
        // An empty label fails here: in "a..b" the second search starts at 2 and finds the dot at
        // 2. For the last label dot is npos, and substr stops at the end of the text.
        if (!isLabel(text.substr(start, dot - start))) return false;
        if (dot == std::string_view::npos) return true;
        start = dot + 1;
    }
}

// Not empty, and passes the rule of every outside value on a command line.
bool isOutsideArgument(std::string_view text) {
    return !text.empty() && platform::outsideArgumentFault(text) == platform::OutsideArgumentFault::None;
}

}  // namespace

bool isHostValue(std::string_view text) {
    // The rule of every host from outside (vantrel's legacy viewer asks it
    // too), then the form a host has.
    if (text.empty() || platform::outsideHostFault(text) != platform::OutsideArgumentFault::None) return false;
    // An IPv6 address passes only the first test, since a colon is no label character.
    return isAddressLiteral(text) || isHostName(text);
}

bool isPortValue(std::string_view text) { return platform::portFromText(text).has_value(); }

bool isUserNameValue(std::string_view text) {
    return isOutsideArgument(text) && text.find(' ') == std::string_view::npos;
}

}  // namespace lumikon
