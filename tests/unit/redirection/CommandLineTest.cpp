// The "Command: " text of a launch.
#include "redirection/CommandLine.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// A word holding a space is wrapped in quotes, with a backslash put before each backslash or quote
// inside; other words pass unchanged, even with a tab or quote. A space follows each word, so an
// empty one leaves two spaces between a and b.
TEST(CommandLineTest, OnlyABlankQuotesAWord)
{
    struct CommandLineCase {
        std::vector<std::string> words;
        std::string line;
    };
    const CommandLineCase cases[] = {
        {{"a", "b c", "d"}, "a \"b c\" d "},
        {{"C:\\Program Files\\x.exe"}, "\"C:\\\\Program Files\\\\x.exe\" "},
        {{"C:\\bin\\x.exe"}, "C:\\bin\\x.exe "},
        {{"say \"hi\" now"}, "\"say \\\"hi\\\" now\" "},
        {{"tab\there", "quote\"only"}, "tab\there quote\"only "},
        {{" "}, "\" \" "},
        {{"a", "", "b"}, "a  b "},
        {{}, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joinCommandLine(c.words), c.line);
    }
}

TEST(CommandLineTest, ConcatenatedPiecesMakeOneWord)
{
    std::vector<std::string> words{"viewer"};
    EXPECT_EQ(appendConcatenatedArgument(words, {"-h ", "host"}), (std::vector<std::string>{"viewer", "-h host"}));
    // No pieces still append one empty word, so the list ends at 1 + 1 + 1 = 3.
    EXPECT_EQ(appendConcatenatedArgument(words, {}).back(), "");
    EXPECT_EQ(words.size(), 3U);
}

}  // namespace
}  // namespace vantrel
