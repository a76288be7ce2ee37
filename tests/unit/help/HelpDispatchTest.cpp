// The help dispatcher and the topic tables: failures without a context, the
// word lookups, and the printers that command handlers call with their own
// words.
#include "HelpCapture.h"

#include "core/CommandContext.h"
#include "core/TargetVocabulary.h"
#include "help/Help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vantrel::testing {
namespace {

// Reads in binary mode so line ends reach the comparison unchanged. A file that cannot be opened
// gives an empty string, so a misspelt name shows up as a mismatch against whatever was printed.
std::string golden(const std::string& name) {
    std::ifstream file(std::filesystem::path(VANTREL_HELP_GOLDEN_DIR) / name, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class HelpDispatch : public ::testing::Test {
protected:
    // Tests that call setContext leave it set on the test's own thread. Resetting it here keeps
    // one test's words from reaching the next.
    void TearDown() override { resetContext(); }
};

// Runs `action` on a fresh thread, whose context was never initialised.
std::string errorOnFreshThread(const std::function<void()>& action) {
    // Stays empty when the action throws nothing, so a printer that stops checking its context
    // fails the comparison in the caller.
    std::string message;
    std::thread worker([&] {
        // An exception cannot cross from the worker to the test's thread, so it is caught here and
        // carried over as text. Only std::runtime_error and types derived from it are caught;
        // anything else leaving the thread function ends the program.
        try {
            captureHelp(action);
        } catch (const std::runtime_error& error) {
            message = error.what();
        }
    });
    // The join must come before the return: it orders the worker's write to message before this
    // thread reads it, so no lock is needed.
    worker.join();
    return message;
}

TEST_F(HelpDispatch, ContextReadersThrowWithoutAnInitialisedContext) {
    // The text is compared whole, so rewording the exception means changing this literal too.
    const std::string expected = "CommandContext is not initialized. Call initialize() first.";
    struct Row {
        const char* name;
        std::function<void()> action;
    };
    // The last row reaches its printer through the command table. Index 15 is also the topic's id,
    // since the table is kept in id order, so reordering the table changes which printer runs
    // here.
    const Row rows[] = {
        {"doHelp", [] { doHelp(0); }},
        {"printTargetHelp", [] { printTargetHelp("ssh", 0); }},
        {"printIndicationHelp", [] { printIndicationHelp(1); }},
        {"printRawHelp", [] { printRawHelp(1); }},
        {"printEthernetPortHelp", [] { printEthernetPortHelp(0); }},
        {"printRegisteredProfileHelp", [] { printRegisteredProfileHelp(0); }},
        {"capabilities row", [] { commandHelpTopics()[15].commandPrinter(); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(errorOnFreshThread(row.action), expected);
    }
}

TEST_F(HelpDispatch, UsageTextNeedsNoInitialisedContext) {
    std::string text;
    // printUsage runs where no context exists, so a context read added to it would throw inside
    // this thread, where nothing in the lambda catches it.
    std::thread worker([&] { text = captureHelp(printUsage).out; });
    worker.join();
    EXPECT_EQ(text, golden("usage.txt"));
}

// The defaults the usage text names are the ones a command line without the
// option gets: a user who trusts the text must reach the system.
TEST_F(HelpDispatch, UsageTextNamesTheDefaultsOfTheOptionRecord) {
    const std::string text = captureHelp(printUsage).out;
    const CCmdOption defaults;
    struct Row {
        const char* option;
        std::string value;
    };
    // The " <" after each option letter ties the search to the place where the usage text shows
    // the option with its value, not to a bare mention of the letter.
    const Row rows[] = {{"-S <", defaults.scheme}, {"-p <", defaults.port}, {"-a <", defaults.authType}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        const std::size_t line = text.find(row.option);
        // Fatal on purpose: with npos as the start, the substr below would throw.
        ASSERT_NE(line, std::string::npos);
        // Cuts the text down to this option's line, so a default printed for another option cannot
        // satisfy the check. On a last line without a line end, find gives npos and the length is
        // still large enough for substr to stop at the end of the text.
        const std::string rest = text.substr(line, text.find('\n', line) - line);
        // The closing bracket makes the whole value count: a default of 66 would not match
        // "[default=664]".
        EXPECT_NE(rest.find("[default=" + row.value + "]"), std::string::npos) << rest;
    }
}

TEST_F(HelpDispatch, TopicTablesCoverEveryWordWithItsId) {
    const auto commands = commandHelpTopics();
    // A new command changes this count, the ids below and the not-found value 18 checked at the
    // end of this test.
    ASSERT_EQ(commands.size(), 18u);
    for (std::size_t id = 0; id < commands.size(); ++id) {
        SCOPED_TRACE(std::string(commands[id].word));
        // Position, stored id and lookup result must be one number, so that a looked-up word can
        // index the table directly.
        EXPECT_EQ(commands[id].id, static_cast<std::int32_t>(id));
        EXPECT_EQ(lookupCommandWord(commands[id].word), static_cast<int>(id));
        EXPECT_NE(commands[id].commandPrinter, nullptr);
    }
    const auto targets = targetHelpTopics();
    // Tied to the enumeration's count, so a target type added without a topic row fails here,
    // before the loop compares ids.
    ASSERT_EQ(targets.size(), static_cast<std::size_t>(kTargetTypeCount));
    for (std::size_t id = 0; id < targets.size(); ++id) {
        SCOPED_TRACE(std::string(targets[id].word));
        EXPECT_EQ(targets[id].id, static_cast<std::int32_t>(id));
        EXPECT_EQ(lookupTargetType(targets[id].word), static_cast<TargetType>(id));
        EXPECT_NE(targets[id].targetPrinter, nullptr);
    }
    // A word that is no command gives 18, one past the last id 17. The match is case-sensitive, so
    // the capital in "Discover" is enough to miss.
    EXPECT_EQ(lookupCommandWord("Discover"), 18);
    EXPECT_EQ(lookupCommandWord("computersystem"), 18);
}

TEST_F(HelpDispatch, EveryTargetListsItsCommandsWhenNoWordFollows) {
    // The context holds one word at position 0, so position 1 in the calls below is past the end
    // and no command word follows the target.
    setContext({"help"});
    for (const auto& topic : targetHelpTopics()) {
        SCOPED_TRACE(std::string(topic.word));
        const auto output = captureHelp([&] { EXPECT_TRUE(printTargetHelp(std::string(topic.word), 1)); });
        // Looks only for the shape of a section, a heading's colon followed by a tabbed line,
        // because the text differs from target to target.
        EXPECT_NE(output.out.find(":\n\t"), std::string::npos);
        EXPECT_EQ(output.err, "");
    }
}

TEST_F(HelpDispatch, PrintTargetHelpIsFalseForWordsThatNameNoTarget) {
    setContext({"help", "processor[0]"});
    // Covers an index suffix, a wrong capital, a command word and the empty word. Each must give
    // false with nothing on standard output.
    for (const char* word : {"processor[0]", "Processor", "discover", ""}) {
        SCOPED_TRACE(word);
        const auto output = captureHelp([&] { EXPECT_FALSE(printTargetHelp(word, 1)); });
        EXPECT_EQ(output.out, "");
    }
}

TEST_F(HelpDispatch, PositionPastTheWordsPrintsTheUsageText) {
    // Two words fill positions 0 and 1, so 2 is the first position past them.
    setContext({"discover", "bad"});
    EXPECT_EQ(captureHelp([] { doHelp(2); }).out, golden("usage.txt"));
}

// A handler that needs a sub-command and got none calls doHelp(0) with its
// word alone: the usage text, not its own help.
TEST_F(HelpDispatch, HandlerWithItsWordAloneGetsTheUsageText) {
    setContext({"account"});
    EXPECT_EQ(captureHelp([] { doHelp(0); }).out, golden("usage.txt"));
}

// Command handlers pass their own words from position 0, so the help of the
// very command that failed follows.
TEST_F(HelpDispatch, HandlersGetTheHelpOfTheirOwnCommand) {
    struct Row {
        const char* name;
        std::function<void()> call;
        const char* goldenFile;
    };
    // The number is the position at which the printer starts reading its words. With
    // {"powerscheduler", "add"} and 1 it starts at "add" and prints that command's help; with
    // {"wipedisk"} and 1 no word is left and the list of allowed commands follows.
    const Row rows[] = {
        {"computersystem create with a name",
         [] { printComputerSystemHelp({"opaquemanagementdata", "create", "name1"}, 0); },
         "computersystem-opaquemanagementdata-create.txt"},
        {"user assignroles alone", [] { printUserHelp({"assignroles"}, 0); }, "user-assignroles.txt"},
        {"opaque write with an offset", [] { printOpaqueManagementDataHelp({"write", "0"}, 0); },
         "opaquemanagementdata-write.txt"},
        {"startbiosusbr without a device", [] { printUSBRedirectionHelp({"startbiosusbr"}, 0); },
         "usbredirection-startbiosusbr.txt"},
        {"target without words", [] { printMemoryHelp({}, 0); }, "show-allowed.txt"},
        {"powerscheduler add from position 1", [] { printPowerSchedulerHelp({"powerscheduler", "add"}, 1); },
         "powerscheduler-add.txt"},
        {"wipedisk with a bad word count", [] { printDiskInfoHelp({"wipedisk"}, 1); }, "diskinfo-allowed.txt"},
        {"capabilities with one word", [] { printCapabilitiesHelp({"capabilities"}); }, "capabilities-allowed.txt"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto output = captureHelp(row.call);
        EXPECT_EQ(output.out, golden(row.goldenFile));
        EXPECT_EQ(output.err, "");
    }
}

TEST_F(HelpDispatch, IndicationHelpFromTheHandlerListsTheCommands) {
    // These two printers take only a position and no words, so the words have to come from the
    // context.
    setContext({"indication"});
    EXPECT_EQ(captureHelp([] { printIndicationHelp(1); }).out, golden("indication-allowed.txt"));
    // Unlike the case above, position 1 does hold a word here, but an unknown one; the list of
    // commands is printed all the same.
    setContext({"raw", "bogus"});
    EXPECT_EQ(captureHelp([] { printRawHelp(1); }).out, golden("raw-allowed.txt"));
}

}  // namespace
}  // namespace vantrel::testing
