// The one rule for an outside value on a local program's command line: what
// a program could take for an option or a terminal could take for a control
// sequence never passes; everything else does, unchanged.
#include "platform/OutsideArgument.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(OutsideArgument, NeitherAnOptionNorAControlCharacter) {
    using Fault = OutsideArgumentFault;
    struct ValueCase {
        const char* name;
        std::string value;
        Fault fault;
    };
    const ValueCase rows[] = {
        {.name = "user name", .value = "admin", .fault = Fault::None},
        {.name = "user with a domain", .value = "ann.o'neil@corp", .fault = Fault::None},
        {.name = "inner dash", .value = "tcr-user--x", .fault = Fault::None},
        {.name = "host", .value = "kvm-01.example.com", .fault = Fault::None},
        {.name = "IPv6", .value = "fd00::2", .fault = Fault::None},
        {.name = "blank inside", .value = "two words", .fault = Fault::None},
        {.name = "UTF-8 letters", .value = "J\xc3\xb6rg \xc4\x80", .fault = Fault::None},
        {.name = "U+00A0 after the C1 range", .value = "a\xc2\xa0" "b", .fault = Fault::None},
        {.name = "lone 0xC2 at the end", .value = "a\xc2", .fault = Fault::None},
        {.name = "empty", .value = "", .fault = Fault::None},
        {.name = "GTK module", .value = "--gtk-module=/tmp/x.so", .fault = Fault::Option},
        {.name = "GTK display", .value = "--display=evil:0", .fault = Fault::Option},
        {.name = "PuTTY switch", .value = "-proxycmd", .fault = Fault::Option},
        {.name = "Qt option", .value = "-platformpluginpath", .fault = Fault::Option},
        {.name = "end of options", .value = "--", .fault = Fault::Option},
        {.name = "lone dash", .value = "-", .fault = Fault::Option},
        {.name = "dash and control", .value = "-\n", .fault = Fault::Option},
        {.name = "line end", .value = "root\n", .fault = Fault::ControlCharacter},
        {.name = "escape sequence", .value = "x\x1b[2J", .fault = Fault::ControlCharacter},
        {.name = "tab", .value = "ann\tx", .fault = Fault::ControlCharacter},
        {.name = "NUL inside", .value = std::string("a\0b", 3), .fault = Fault::ControlCharacter},
        {.name = "DEL", .value = "a\x7f", .fault = Fault::ControlCharacter},
        {.name = "C1 CSI in UTF-8", .value = "a\xc2\x9b" "2J", .fault = Fault::ControlCharacter},
        {.name = "C1 first", .value = "\xc2\x80", .fault = Fault::ControlCharacter},
    };
    for (const ValueCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outsideArgumentFault(row.value), row.fault);
        EXPECT_EQ(outsideArgumentRefusal(row.value).empty(), row.fault == Fault::None);
    }
}

}  // namespace
}  // namespace platform
