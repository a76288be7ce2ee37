// The textredirection records: JSON keys and "N/A", the text block with and
// without verbose, the start details, and the interactive instance choice.
#include "commands/redirection/TextRedirectionCommands.h"
#include "commands/redirection/TextRedirectionRecord.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

namespace vantrel {
namespace {

// Checks the record objects between the redirection data and the user, without any client: a plain
// info or details struct goes in, and JSON or printed text comes out. The text checks and the
// instance prompt swap the stream buffers of std::cout and std::cin for string streams and put the
// saved buffers back afterwards.
TEST(TextRedirectionRecordTest, MissingValuesShowAsNotAvailable)
{
    pelk::TextRedirectionInfo info;
    info.Name = "TextRedirection0";
    info.EnabledStateText = "Disabled";
    info.SessionTerminateSequence = "~.";
    const TextRedirection_Dispatcher record = makeTextRedirectionDispatcher(info, 1);
    Json::Value out;
    record.toJson(out);
    EXPECT_EQ(out["PortNumber"], "N/A");
    EXPECT_EQ(out["ProtocolType"], "N/A");
    EXPECT_EQ(out["OtherTypeDescription"], "N/A");
    EXPECT_EQ(out["InstanceNumber"], 1);
    EXPECT_FALSE(out.isMember("@odata.context") || out.isMember("@odata.etag"));

    // The first record was made before this change, and its verbose text further down must still
    // show the port as "N/A": a record does not follow later changes of its info.
    info.PortNumber = 2222;
    Json::Value withPort;
    makeTextRedirectionDispatcher(info, 0).toJson(withPort);
    EXPECT_EQ(withPort["PortNumber"], 2222);

    std::ostringstream text;
    std::streambuf* saved = std::cout.rdbuf(text.rdbuf());
    record.print(false);
    const std::string brief = text.str();
    // Empties the buffer so that the verbose text is collected alone; the brief text was copied
    // out before.
    text.str("");
    record.print(true);
    std::cout.rdbuf(saved);
    EXPECT_NE(brief.find("\nText Redirection Instance 1\n"), std::string::npos);
    EXPECT_NE(brief.find("Enabled State               : Disabled\n"), std::string::npos);
    EXPECT_EQ(brief.find("N/A"), std::string::npos) << brief;
    EXPECT_NE(text.str().find("Port Number                 : N/A\n"), std::string::npos) << text.str();
}

TEST(TextRedirectionRecordTest, StartDetailsKeepAllSevenKeys)
{
    TCRStartDetails details;
    details.hostName = "127.0.0.1";
    details.password = "otp";
    Json::Value out;
    TCRStartDetailsCollection(details).toJson(out);
    ASSERT_EQ(out["Members"].size(), 1U);
    const Json::Value& member = out["Members"][0];
    // getMemberNames returns the keys in sorted order, so the list is alphabetical. Five of the
    // seven were never set above and must appear all the same.
    EXPECT_EQ(member.getMemberNames(),
              (std::vector<std::string>{"HostName", "Message", "OtherTypeDescription", "Password", "Port", "Protocol",
                                        "Username"}));
    EXPECT_EQ(member["Password"], "otp");
}

TEST(TextRedirectionRecordTest, InstanceChoiceTakesOnlyAWholeNumberBelowTheLimit)
{
    struct InstanceChoiceCase {
        const char* input;
        std::int32_t chosen;
    };
    // With a limit of 2 only 0 and 1 can be chosen, so "2" gives -1. The whole line has to be
    // digits: "1a" and " 1" are refused, not read as 1, and an empty line or the end of input
    // gives -1 too.
    const InstanceChoiceCase cases[] = {{"1\n", 1}, {"0\n", 0}, {"\n", -1},     {"1a\n", -1},
                                        {"-1\n", -1}, {"2\n", -1}, {" 1\n", -1}, {"", -1}};
    for (const auto& c : cases) {
        std::istringstream input(c.input);
        std::streambuf* saved = std::cin.rdbuf(input.rdbuf());
        EXPECT_EQ(readInstanceChoice(2), c.chosen) << c.input;
        std::cin.rdbuf(saved);
        std::cin.clear();
    }
}

}  // namespace
}  // namespace vantrel
