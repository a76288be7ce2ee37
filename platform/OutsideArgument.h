// The one rule for a value from outside this program (the managed system, a
// portal, a relay, a file) that goes onto a local program's command line: it
// may neither be read there as an option nor carry control characters. A
// program's own "--" is no answer: GTK and Qt take their options from
// anywhere on the command line before the program's parser runs, so
// "--gtk-module=/path/x.so" after "--" still loads that file into PuTTY. A
// value that breaks the rule is refused, never quoted or changed, and every
// place that hands one to a program asks this rule, so they cannot differ.
#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class OutsideArgumentFault {
    None,
    // It begins with "-".
    Option,
    // It holds a C0 control character (U+0000 to U+001F), DEL, or a C1
    // control character (U+0080 to U+009F, written in UTF-8).
    ControlCharacter,
};

// What is wrong with `value` as an argument of a local program; None for a
// value that may go there, the empty one included (it names nothing that a
// program could take for an option).
OutsideArgumentFault outsideArgumentFault(std::string_view value);

// Why a value with `fault` is refused, as the refusals say it ("it begins
// with "-" and could be read as an option", "it holds a control
// character"); empty for None.
std::string_view outsideArgumentFaultText(OutsideArgumentFault fault);

// outsideArgumentFaultText(outsideArgumentFault(value)): empty when `value`
// may go onto a command line.
std::string outsideArgumentRefusal(std::string_view value);

}  // namespace platform
