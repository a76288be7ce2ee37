#include "platform/OutsideArgument.h"

namespace platform {

namespace {

constexpr unsigned char kDelete = 0x7f;
// U+0080 to U+009F in UTF-8: 0xC2 followed by 0x80 to 0x9F.
constexpr unsigned char kC1Lead = 0xc2;
constexpr unsigned char kC1First = 0x80;
constexpr unsigned char kC1Last = 0x9f;

bool isC0OrDelete(unsigned char byte) { return byte < 0x20 || byte == kDelete; }

bool holdsControlCharacter(std::string_view value) {
    for (std::size_t at = 0; at < value.size(); ++at) {
        const auto byte = static_cast<unsigned char>(value[at]);
        if (isC0OrDelete(byte)) return true;
        if (byte != kC1Lead || at + 1 == value.size()) continue;
        const auto next = static_cast<unsigned char>(value[at + 1]);
        if (next >= kC1First && next <= kC1Last) return true;
    }
    return false;
}

}  // namespace

OutsideArgumentFault outsideArgumentFault(std::string_view value) {
    if (value.starts_with('-')) return OutsideArgumentFault::Option;
    if (holdsControlCharacter(value)) return OutsideArgumentFault::ControlCharacter;
    return OutsideArgumentFault::None;
}

std::string_view outsideArgumentFaultText(OutsideArgumentFault fault) {
    switch (fault) {
    case OutsideArgumentFault::None:
        return {};
    case OutsideArgumentFault::Option:
        return "it begins with \"-\" and could be read as an option";
    case OutsideArgumentFault::ControlCharacter:
        return "it holds a control character";
    }
    return {};
}

std::string outsideArgumentRefusal(std::string_view value) {
    return std::string(outsideArgumentFaultText(outsideArgumentFault(value)));
}

}  // namespace platform
