// The list rows of the text printers: trimming, the "unknown" filter and the
// verbose form, as the command targets print them.
#include "commands/TextOutput.h"
#include "core/CommandContext.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Feeds a table of value lists to printFieldList and compares the captured standard output with
// the exact text expected. The verbose flag is no argument of the printer, so each row sets it in
// the shared CommandContext before the call and resets the context after it.
TEST(TextOutput, FieldListRows)
{
    struct Row {
        const char* name;
        bool verbose;
        std::vector<std::string> items;
        const char* expected;
    };
    // The label is padded to width 6 and followed by ": ", so later values start after eight
    // blanks, as "b" does. The verbose " unknown " keeps its own leading blank, which makes nine.
    const Row rows[] = {
        {"blanks trimmed, empty and unknown dropped", false, {"a", "  unknown ", "", "b "},
         "Roles : a,\n        b\n"},
        {"white space of every kind and UNKNOWN", false, {"\t\nUNKNOWN\r\v\f", " Operator\t"}, "Roles : Operator\n"},
        {"nothing left prints nothing", false, {" ", "Unknown"}, ""},
        {"empty list prints nothing", false, {}, ""},
        {"single value, no comma", false, {"Administrator"}, "Roles : Administrator\n"},
        {"verbose keeps every value as it is", true, {"a", " unknown ", "", "b "},
         "Roles : a,\n         unknown ,\n        ,\n        b \n"},
        {"verbose empty list prints the label line", true, {}, "Roles : \n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CCmdOption options;
        options.verbose = row.verbose;
        CommandContext::instance().initialize(options, {});
        ::testing::internal::CaptureStdout();
        printFieldList("Roles", 6, row.items);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), row.expected);
        CommandContext::instance().reset();
    }
}

}  // namespace
}  // namespace vantrel
