// The one rule for an outside value on a local program's command line: what
// a program could take for an option or a terminal could take for a control
// sequence never passes; everything else does, unchanged. A host is one word
// that fits in one argument, as the kernel counts it.
#include "platform/OutsideArgument.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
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

// What the kernel says to starting /bin/true with `argument`: 0 when it ran.
int kernelStartError(const std::string& argument) {
    std::string program = "/bin/true";
    std::string word = argument;
    char* const arguments[] = {program.data(), word.data(), nullptr};
    char* const noEnvironment[] = {nullptr};
    pid_t child = -1;
    const int error = ::posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments, noEnvironment);
    if (error == 0) {
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    return error;
}

// A host is one word of one program argument, whatever road it takes: the
// rule above, no blank, and no more bytes than the argument it shares with
// an option can hold.
TEST(OutsideArgument, AHostIsOneWordThatFitsInOneArgument) {
    using Fault = OutsideArgumentFault;
    const std::size_t longest = longestProgramArgument();
    struct HostCase {
        const char* name;
        std::string host;
        std::size_t joined;
        Fault fault;
    };
    const HostCase rows[] = {
        {.name = "name", .host = "kvm-01.example.com", .joined = 0, .fault = Fault::None},
        {.name = "IPv6", .host = "fd00::2", .joined = 0, .fault = Fault::None},
        {.name = "a blank and a switch", .host = "10.1.2.3 -x", .joined = 0, .fault = Fault::Blank},
        {.name = "a blank at the end", .host = "10.1.2.3 ", .joined = 3, .fault = Fault::Blank},
        {.name = "an option first", .host = "-x 10.1.2.3", .joined = 0, .fault = Fault::Option},
        {.name = "a line end", .host = "10.1.2.3\n", .joined = 0, .fault = Fault::ControlCharacter},
        {.name = "U+00A0 is no blank", .host = "a\xc2\xa0" "b", .joined = 0, .fault = Fault::None},
        {.name = "the longest alone", .host = std::string(longest, 'a'), .joined = 0, .fault = Fault::None},
        {.name = "one byte more", .host = std::string(longest + 1, 'a'), .joined = 0, .fault = Fault::TooLong},
        {.name = "the longest beside \"-h \"", .host = std::string(longest - 3, 'a'), .joined = 3,
         .fault = Fault::None},
        {.name = "one byte more beside \"-h \"", .host = std::string(longest - 2, 'a'), .joined = 3,
         .fault = Fault::TooLong},
        {.name = "140,000 bytes", .host = std::string(140000, '7'), .joined = 0, .fault = Fault::TooLong},
        {.name = "an option too long to fit", .host = "a", .joined = longest + 1, .fault = Fault::TooLong},
    };
    for (const HostCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(outsideHostFault(row.host, row.joined), row.fault);
        EXPECT_EQ(outsideHostRefusal(row.host, row.joined), outsideArgumentFaultText(row.fault));
        // The length is the kernel's to judge: it starts a program with the
        // argument exactly when the rule lets the host through.
        if (row.fault == Fault::None || row.fault == Fault::TooLong) {
            EXPECT_EQ(kernelStartError(std::string(row.joined, 'h') + row.host),
                      row.fault == Fault::None ? 0 : E2BIG);
        }
    }
    EXPECT_EQ(outsideArgumentFaultText(Fault::Blank), "it holds a blank");
    EXPECT_EQ(outsideArgumentFaultText(Fault::TooLong),
              "it is longer than one program argument can be (" + std::to_string(longest) + " bytes)");
}

}  // namespace
}  // namespace platform
