// A text from outside in a log line or on a terminal: nothing in it can end
// the line or reach the terminal as a control sequence, and a text without
// control characters is shown as it is.
#include "platform/ControlCharacter.h"

#include <gtest/gtest.h>

#include <string>

namespace platform {
namespace {

TEST(ControlCharacter, ControlCharactersAreEscapedAndEverythingElseStays) {
    struct TextCase {
        const char* name;
        std::string text;
        std::string shown;
    };
    const TextCase rows[] = {
        {.name = "host", .text = "kvm-01.example.com", .shown = "kvm-01.example.com"},
        {.name = "blank, backslash and quote", .text = "CORP\\ann \"x\"", .shown = "CORP\\ann \"x\""},
        {.name = "UTF-8 letters and U+00A0", .text = "J\xc3\xb6rg\xc2\xa0", .shown = "J\xc3\xb6rg\xc2\xa0"},
        {.name = "a forged record",
         .text = "10.9.8.7\n[1]-[ 0 M ] INFO: forged",
         .shown = "10.9.8.7\\x0a[1]-[ 0 M ] INFO: forged"},
        {.name = "carriage return and tab", .text = "22\r\t", .shown = "22\\x0d\\x09"},
        {.name = "escape sequence", .text = "x\x1b[2J", .shown = "x\\x1b[2J"},
        {.name = "NUL and DEL", .text = std::string("a\0b\x7f", 4), .shown = "a\\x00b\\x7f"},
        {.name = "C1 NEL in UTF-8", .text = "a\xc2\x85" "b", .shown = "a\\x85b"},
        {.name = "lone 0xC2 at the end", .text = "a\xc2", .shown = "a\xc2"},
        {.name = "empty", .text = "", .shown = ""},
    };
    for (const TextCase& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(escapeControlCharacters(row.text), row.shown);
        std::string appended = "kept: ";
        appendEscapedControlCharacters(appended, row.text);
        EXPECT_EQ(appended, "kept: " + row.shown);
    }
}

}  // namespace
}  // namespace platform
