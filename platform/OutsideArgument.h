// The one rule for a value from outside this program (the managed system, a
// portal, a relay, a file) that goes onto a local program's command line: it
// may neither be read there as an option nor carry control characters. A
// program's own "--" is no answer: GTK and Qt take their options from
// anywhere on the command line before the program's parser runs, so
// "--gtk-module=/path/x.so" after "--" still loads that file into PuTTY. A
// value that breaks the rule is refused, never quoted or changed, and every
// place that hands one to a program asks this rule, so they cannot differ.
// A host (name or address) asks one rule more, whatever road it takes: it is
// one word, so it holds no blank, and it fits in one program argument.
#pragma once

#include <cstddef>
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
    // A host that holds a blank (U+0020).
    Blank,
    // A host longer than one program argument can be.
    TooLong,
};

// What is wrong with `value` as an argument of a local program; None for a
// value that may go there, the empty one included (it names nothing that a
// program could take for an option).
OutsideArgumentFault outsideArgumentFault(std::string_view value);

// The most bytes one argument of a program can hold, its closing NUL not
// counted: the kernel refuses to start a program with a longer one (execve
// fails with E2BIG; its MAX_ARG_STRLEN is 32 pages, the NUL included).
std::size_t longestProgramArgument();

// What is wrong with `host`, a host name or address from outside, on a local
// program's command line: outsideArgumentFault, then a blank (a program that
// splits its words, or a shell it hands them to, would read what follows as
// a word of its own), then its length. `joined` bytes share its argument
// where it is written into one with an option ("-h " + host): the argument
// as a whole must fit.
OutsideArgumentFault outsideHostFault(std::string_view host, std::size_t joined = 0);

// Why a value with `fault` is refused, as the refusals say it ("it begins
// with "-" and could be read as an option", "it holds a control
// character", "it holds a blank", "it is longer than one program argument
// can be (131071 bytes)"); empty for None.
std::string outsideArgumentFaultText(OutsideArgumentFault fault);

// outsideArgumentFaultText(outsideArgumentFault(value)): empty when `value`
// may go onto a command line.
std::string outsideArgumentRefusal(std::string_view value);

// outsideArgumentFaultText(outsideHostFault(host, joined)): empty when the
// host may go onto a command line.
std::string outsideHostRefusal(std::string_view host, std::size_t joined = 0);

}  // namespace platform
