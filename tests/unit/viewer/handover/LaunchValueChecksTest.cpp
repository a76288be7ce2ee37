// What may stand in an outside viewer's command line as a host, a port or a
// user name, and what never may.
#include "viewer/handover/LaunchValueChecks.h"

#include <gtest/gtest.h>

#include <string>

namespace lumikon {
namespace {

// Each text goes through all three checks, which also pins where they differ: "5900" passes as
// host, port and user name, "via=evil" as a user name only, and a text with a leading dash as none
// of them.
TEST(LaunchValueChecksTest, ValuesAreWhatTheirPlaceAsks) {
    struct ValueCase {
        const char* name;
        std::string text;
        bool host;
        bool port;
        bool user;
    };
    // The rows sit on the edges of the rules. 65535 is a port and 65536 is not; "0000022" is
    // refused as a port although its value is 22, so the length counts as well as the number. In
    // the C1 row the literal is split before "2J" because a hex escape takes every hex digit that
    // follows, and would read 9b2 as one character.
    const ValueCase rows[] = {
        {.name = "IPv4", .text = "10.0.0.5", .host = true, .port = false, .user = true},
        {.name = "IPv6", .text = "fd00::2", .host = true, .port = false, .user = true},
        {.name = "host name", .text = "kvm-01.example_lab.com", .host = true, .port = false, .user = true},
        {.name = "single label", .text = "h", .host = true, .port = false, .user = true},
        {.name = "port", .text = "5900", .host = true, .port = true, .user = true},
        {.name = "highest port", .text = "65535", .host = true, .port = true, .user = true},
        {.name = "user name", .text = "ann.o'neil@corp", .host = false, .port = false, .user = true},
        {.name = "switch", .text = "-proxycmd touch /tmp/x", .host = false, .port = false, .user = false},
        {.name = "bare switch", .text = "-oProxyCommand=x", .host = false, .port = false, .user = false},
        {.name = "setting", .text = "via=evil", .host = false, .port = false, .user = true},
        {.name = "port and switch", .text = "22 -x", .host = false, .port = false, .user = false},
        {.name = "shell text", .text = "1;id", .host = false, .port = false, .user = true},
        {.name = "port zero", .text = "0", .host = true, .port = false, .user = true},
        {.name = "port past the range", .text = "65536", .host = true, .port = false, .user = true},
        {.name = "long digits", .text = "0000022", .host = true, .port = false, .user = true},
        {.name = "user and host", .text = "root@h", .host = false, .port = false, .user = true},
        {.name = "label ends with a dash", .text = "h-.example", .host = false, .port = false, .user = true},
        {.name = "empty label", .text = "h..example", .host = false, .port = false, .user = true},
        {.name = "label of 64", .text = std::string(64, 'a'), .host = false, .port = false, .user = true},
        {.name = "GTK option", .text = "--gtk-module=/tmp/x.so", .host = false, .port = false, .user = false},
        {.name = "C1 control", .text = "ann\xc2\x9b" "2J", .host = false, .port = false, .user = false},
        {.name = "tab", .text = "ann\tx", .host = false, .port = false, .user = false},
        {.name = "line end", .text = "ann\n", .host = false, .port = false, .user = false},
        {.name = "empty", .text = "", .host = false, .port = false, .user = false},
    };
    // The checks are EXPECTs, so a failing row doesn't stop the later ones, and the trace tells
    // which row a failure belongs to. A new rule needs only a new row with its three answers.
    for (const ValueCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(isHostValue(row.text), row.host);
        EXPECT_EQ(isPortValue(row.text), row.port);
        EXPECT_EQ(isUserNameValue(row.text), row.user);
    }
}

}  // namespace
}  // namespace lumikon
