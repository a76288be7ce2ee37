/*
 * Judges a string meant for a program's command line and words the reason when it is refused. The
 * checks run in a fixed order and the first fault found is the one reported; the host check starts
 * with the general one, and the two refusal functions turn either result into text.
 */
#include "platform/OutsideArgument.h"

#include "platform/ControlCharacter.h"

#include <unistd.h>

namespace platform {

namespace {

// MAX_ARG_STRLEN: the kernel's bound of one argument, its NUL included.
constexpr std::size_t kArgumentPages = 32;
constexpr std::size_t kFallbackPageSize = 4096;

bool holdsControlCharacter(std::string_view value) {
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (controlCharacterLength(value, at) != 0) return true;
    }
    return false;
}

}  // namespace

OutsideArgumentFault outsideArgumentFault(std::string_view value) {
    if (value.starts_with('-')) return OutsideArgumentFault::Option;
    if (holdsControlCharacter(value)) return OutsideArgumentFault::ControlCharacter;
    return OutsideArgumentFault::None;
}

std::size_t longestProgramArgument() {
    static const std::size_t longest = [] {
        const long pageSize = ::sysconf(_SC_PAGESIZE);
        // With 4096-byte pages this is 4096 * 32 - 1 = 131071; the fallback stands in when sysconf
        // gives -1.
        return (pageSize > 0 ? static_cast<std::size_t>(pageSize) : kFallbackPageSize) * kArgumentPages - 1;
    }();
    return longest;
}

OutsideArgumentFault outsideHostFault(std::string_view host, std::size_t joined) {
    if (const OutsideArgumentFault fault = outsideArgumentFault(host); fault != OutsideArgumentFault::None) {
        return fault;
    }
    // Only U+0020 is left to look for: a tab or newline has already been reported as a control
    // character.
    if (host.find(' ') != std::string_view::npos) return OutsideArgumentFault::Blank;
    // The first comparison keeps the unsigned subtraction from wrapping. With a limit of 131071
    // and 3 bytes joined, a host of 131068 bytes still fits.
    if (joined > longestProgramArgument() || host.size() > longestProgramArgument() - joined) {
        return OutsideArgumentFault::TooLong;
    }
    return OutsideArgumentFault::None;
}

// Every fault needs a text that is not empty, since the refusal functions signal acceptance by an
// empty one.
std::string outsideArgumentFaultText(OutsideArgumentFault fault) {
    switch (fault) {
    case OutsideArgumentFault::None:
        return {};
    case OutsideArgumentFault::Option:
        return "it begins with \"-\" and could be read as an option";
    case OutsideArgumentFault::ControlCharacter:
        return "it holds a control character";
    case OutsideArgumentFault::Blank:
        return "it holds a blank";
    case OutsideArgumentFault::TooLong:
        return "it is longer than one program argument can be (" + std::to_string(longestProgramArgument()) +
               " bytes)";
    }
    return {};
}

std::string outsideArgumentRefusal(std::string_view value) {
    return outsideArgumentFaultText(outsideArgumentFault(value));
}

std::string outsideHostRefusal(std::string_view host, std::size_t joined) {
    return outsideArgumentFaultText(outsideHostFault(host, joined));
}

}  // namespace platform
