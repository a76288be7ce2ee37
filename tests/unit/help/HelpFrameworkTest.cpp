// The layout rules of the help framework: key order, first-wins builders,
// table alignment and depth, and the streams of the sub-word rule.
#include "HelpCapture.h"

#include "help/HelpFramework.h"

#include <gtest/gtest.h>

namespace vantrel::testing {
namespace {

// Order comes from the bytes of the headings, not from the order given to makeSections: 'E' (0x45)
// sorts before 'U' (0x55), and 'U' before 'p' (0x70).
TEST(HelpFramework, SectionsPrintInByteOrderOfHeadings) {
    struct Row {
        const char* name;
        HelpSections sections;
        std::string expected;
    };
    const Row rows[] = {
        {.name = "Example before Usage",
         .sections = makeSections({{"Usage", {"u"}}, {"Example", {"e"}}}),
         .expected = "Example:\n\te\nUsage:\n\tu\n"},
        {.name = "upper case before lower case",
         .sections = makeSections({{"profilename", {"p"}}, {"Usage", {"u"}}}),
         .expected = "Usage:\n\tu\nprofilename:\n\tp\n"},
        {.name = "repeated heading keeps the first",
         .sections = makeSections({{"Usage", {"first"}}, {"Usage", {"second"}}}),
         .expected = "Usage:\n\tfirst\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(captureHelp([&] { printSections(row.sections); }).out, row.expected);
    }
}

// Each depth adds two tabs, so depth 2 starts rows with four. The word column is the longest word
// plus two: "disconnect" has 10 letters, giving 12, so "connect" with 7 gets 5 spaces before its
// colon. Rows are sorted by word, and one empty line ends the table, which is all an empty table
// prints.
TEST(HelpFramework, DescriptionsAlignWordsAtEachDepth) {
    struct Row {
        const char* name;
        HelpTable table;
        unsigned depth;
        std::string expected;
    };
    const Row rows[] = {
        {.name = "padded to the longest word plus two",
         .table = makeTable({{"disconnect", "b"}, {"connect", "a"}}),
         .depth = 1,
         .expected = "\t\tconnect     : a\n\t\tdisconnect  : b\n\n"},
        {.name = "depth two indents every row alike, the first too",
         .table = makeTable({{"push", "a"}, {"pull", "b"}}),
         .depth = 2,
         .expected = "\t\t\t\tpull  : b\n\t\t\t\tpush  : a\n\n"},
        {.name = "empty table is one empty line",
         .table = {},
         .depth = 1,
         .expected = "\n"},
        {.name = "repeated word keeps the first row, upper case first",
         .table = makeTable({{"username", "User Accounts"}, {"username", "User Account"}, {"URI", "u"}}),
         .depth = 1,
         .expected = "\t\tURI       : u\n\t\tusername  : User Accounts\n\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(captureHelp([&] { printDescriptions(row.table, row.depth); }).out, row.expected);
    }
}

// The streams are captured apart, which shows that only the stderr variant leaves standard output.
// Its layout is the same as that of printSections: heading, colon, tabbed line.
TEST(HelpFramework, ErrorSectionGoesToStandardError) {
    const auto output = captureHelp([] {
        printLine("text");
        printNote("remark");
        // Printed last, yet it must not show up in the standard output compared below.
        printSectionsToStderr(makeSections({{"Error", {"Invalid help command"}}}));
    });
    EXPECT_EQ(output.out, "text\nNote: remark\n");
    EXPECT_EQ(output.err, "Error:\n\tInvalid help command\n");
}

}  // namespace
}  // namespace vantrel::testing
