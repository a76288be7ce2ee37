// Which handler each command word reaches, what the routing answers, and how it
// reports failures. The registry of this binary holds recorders in place of the
// real handlers.
#include "app/TextCommandRouting.h"

#include "app/JsonCommandSwitch.h"
#include "core/CommandContext.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel {
namespace {

struct Recorder {
    std::vector<std::string> calls;
    int result = 0;
    int helpResult = 0;
    bool throws = false;
    // 99 is neither the 5 that start() sets nor the 0 a test expects, so a handler that never ran
    // cannot pass for one that saw the right index.
    std::uint64_t targetIndexSeen = 99;
};

// One instance for the whole binary. Tests reset it by assigning a fresh Recorder through this
// reference, which the handlers then see too.
Recorder& recorder() {
    static Recorder instance;
    return instance;
}

// The name is stored before the throw, so a handler that fails by exception still counts as
// called. The result is read at call time, not when the row was registered.
int record(const char* name) {
    recorder().calls.emplace_back(name);
    if (recorder().throws) {
        throw std::runtime_error("boom");
    }
    return recorder().result;
}

// The index has to be read during the call: the routing resets the context before it returns, so a
// test could not find it there afterwards.
int recordTargetPath() {
    recorder().targetIndexSeen = CommandContext::instance().targetIndex;
    return record("executeTargetPath");
}

// The rows the command libraries register in text mode, each with a recorder
// named after the handler it stands for.
const CommandRegistry& recordingRegistry() {
    // Built at the first dispatch and then shared by the tests. That is sound because the rows
    // keep no state of their own.
    static const CommandRegistry registry = [] {
        CommandRegistry rows;
        const auto text = CommandMode::text;
        rows.add({CommandRegistry::kTargetPath, text, recordTargetPath});
        rows.add({"discover", text, [] { return record("discoverText"); }});
        rows.add({"unown", text, [] { return record("doUnown"); }});
        rows.add({"account", text, [] { return record("accountMenu"); }});
        rows.add({"roles", text, [] { return record("rolesMenu"); }});
        rows.add({"powerscheduler", text, [] { return record("doPowerscheduler"); }});
        rows.add({"capabilities", text, [] { return record("showCapabilities"); }});
        // A key of two words matches both together: "softwareupdate start" reaches this row, while
        // "softwareupdate stop" ends in the help.
        rows.add({"softwareupdate start", text, [] { return record("updateSoftware"); }});
        rows.add({"raw", text, [] { return record("doRaw"); }});
        rows.add({"indication", text, [] { return record("doIndication"); }});
        rows.add({"textredirection connect", text, [] { return record("connectTextRedirection"); }});
        rows.add({"textredirection disconnect", text, [] { return record("disableTextRedirectionInteractive"); }});
        rows.add({"usbredirection connect", text, [] { return record("connectUSBRedirection"); }});
        rows.add({"usbredirection disconnect", text, [] { return record("disableUSBRedirectionInteractive"); }});
        rows.add({"listenevents", text, [] { return record("doListenEvents"); }});
        // Help logs the position it is given, so "help discover" leaves "doHelp 1". It returns
        // `helpResult`, not `result`, and ignores `throws`, which lets a test tell the help's
        // answer from a handler's.
        rows.setHelp([](std::size_t position) {
            recorder().calls.push_back("doHelp " + std::to_string(position));
            return recorder().helpResult;
        });
        return rows;
    }();
    return registry;
}

int dispatchTextCommand() { return vantrel::dispatchTextCommand(recordingRegistry()); }

}  // namespace

namespace {

using Words = std::vector<std::string>;

// Runs each test with a fresh recorder and with std::cout and std::cerr caught in strings, as the
// routing prints to the real streams and works on a process-wide context.
class RoutingFixture : public ::testing::Test {
protected:
    void SetUp() override {
        recorder() = Recorder();
        oldOut_ = std::cout.rdbuf(out_.rdbuf());
        oldErr_ = std::cerr.rdbuf(err_.rdbuf());
    }
    void TearDown() override {
        // The old buffers go back before `out_` and `err_` are destroyed with the fixture;
        // otherwise the streams would keep pointing into dead objects.
        std::cout.rdbuf(oldOut_);
        std::cerr.rdbuf(oldErr_);
        // A test may end with the context still initialized, as the one whose handler's exception
        // passes through does.
        CommandContext::instance().reset();
    }

    // Puts the context in the state a parsed command line would leave; `targetGiven` follows from
    // whether there are targets. It does not touch the recorder, so a loop resets that itself.
    void start(const Words& words, const Words& targets = {}, bool agent = false, bool json = false) {
        CCmdOption options;
        options.targets = targets;
        options.targetGiven = !targets.empty();
        options.agentMode = agent;
        options.jsonMode = json;
        CommandContext& context = CommandContext::instance();
        context.initialize(options, words);
        // Deliberately not 0, and set after initialize(), so that a handler seeing 0 proves the
        // routing moved the index.
        context.targetIndex = 5;
    }

    std::ostringstream out_;
    std::ostringstream err_;
    std::streambuf* oldOut_ = nullptr;
    std::streambuf* oldErr_ = nullptr;
};

// `handlerResult` is what a handler would return and `result` what the routing must answer. Where
// they differ, as -1 and 0 for {"help"}, the answer did not come from `result`.
TEST_F(RoutingFixture, EveryWordReachesItsHandler) {
    struct Case {
        Words words;
        Words targets;
        bool agent;
        int handlerResult;
        Words calls;
        int result;
    };
    // Case matters for most words: "Discover" and "Indication" fall through to the target path and
    // "textredirection Connect" to the help, yet "POWERScheduler" still reaches its handler. No
    // words and no targets call nothing and give 0.
    const Case cases[] = {
        {{"help"}, {}, false, -1, {"doHelp 0"}, 0},
        {{"discover", "help"}, {}, false, -1, {"doHelp 0"}, 0},
        {{"help", "discover"}, {}, false, -1, {"doHelp 1"}, 0},
        {{"discover"}, {}, false, -1, {"discoverText"}, -1},
        {{"unown"}, {}, true, -1, {"doUnown"}, -1},
        {{"raw", "ei"}, {}, false, 0, {"doRaw"}, 0},
        {{"textredirection", "connect"}, {}, false, 0, {"connectTextRedirection"}, 0},
        {{"textredirection", "disconnect"}, {}, false, 0, {"disableTextRedirectionInteractive"}, 0},
        {{"textredirection"}, {}, false, -1, {"doHelp 0"}, 0},
        {{"textredirection", "Connect"}, {}, false, -1, {"doHelp 0"}, 0},
        {{"usbredirection", "connect"}, {}, false, 0, {"connectUSBRedirection"}, 0},
        {{"usbredirection", "disconnect"}, {}, false, 0, {"disableUSBRedirectionInteractive"}, 0},
        {{"usbredirection", "x"}, {}, false, -1, {"doHelp 0"}, 0},
        {{"softwareupdate", "start"}, {}, false, 0, {"updateSoftware"}, 0},
        {{"softwareupdate", "stop"}, {}, false, -1, {"doHelp 0"}, 0},
        {{"account"}, {}, false, 0, {"accountMenu"}, 0},
        {{"roles"}, {}, false, 0, {"rolesMenu"}, 0},
        {{"capabilities"}, {}, false, 0, {"showCapabilities"}, 0},
        {{"listenevents"}, {}, false, 0, {"doListenEvents"}, 0},
        {{"indication", "renew"}, {}, false, -1, {"doIndication"}, -1},
        {{"POWERScheduler", "add"}, {}, false, -1, {"doPowerscheduler"}, -1},
        {{"Discover"}, {}, false, -1, {"executeTargetPath"}, -1},
        {{"Indication"}, {}, false, 0, {"executeTargetPath"}, 0},
        {{"show"}, {"fan[1]"}, false, 0, {"executeTargetPath"}, 0},
        {{}, {"fan[1]"}, false, -1, {"executeTargetPath"}, -1},
        {{}, {}, false, -1, {}, 0},
    };
    for (const Case& c : cases) {
        // front() on an empty vector is undefined, and the last two rows have no words.
        SCOPED_TRACE(c.words.empty() ? std::string("(no words)") : c.words.front());
        recorder() = Recorder();
        recorder().result = c.handlerResult;
        start(c.words, c.targets, c.agent);
        EXPECT_EQ(dispatchTextCommand(), c.result);
        EXPECT_EQ(recorder().calls, c.calls);
        EXPECT_FALSE(CommandContext::instance().initialized);
    }
    // The streams are not emptied between rows, so this one check covers the output of them all.
    EXPECT_EQ(out_.str() + err_.str(), "");
}

// Commands that report their own outcome: a failure ends a text-mode run with the
// handler's result; with JSON output the agent reads the report and gets 0.
TEST_F(RoutingFixture, SelfReportingFailuresKeepTheirResultInTextOutput) {
    const Words commands[] = {{"listenevents"},        {"account"},
                              {"roles"},               {"capabilities"},
                              {"textredirection", "connect"}, {"usbredirection", "disconnect"},
                              {"softwareupdate", "start"}};
    for (const Words& words : commands) {
        SCOPED_TRACE(words.front());
        for (bool agent : {false, true}) {
            recorder() = Recorder();
            recorder().result = -1;
            start(words, {}, agent);
            EXPECT_EQ(dispatchTextCommand(), agent ? 0 : -1);
            // One call in both modes shows that the agent's 0 replaces a real failure and does not
            // come from skipping the handler.
            EXPECT_EQ(recorder().calls.size(), 1u);
        }
    }
}

// Help for a word it does not know is a failed command, in the shell and in a script.
TEST_F(RoutingFixture, HelpForAnUnknownWordEndsWithTheHelpsResult) {
    // `result` stays 0 here, so the -1 can only be the help's own, whichever side of the unknown
    // word "help" stands on.
    for (const Words& words : {Words{"help", "bogus"}, Words{"bogus", "help"}}) {
        SCOPED_TRACE(words.front());
        recorder() = Recorder();
        recorder().helpResult = -1;
        start(words);
        EXPECT_EQ(dispatchTextCommand(), -1);
        EXPECT_EQ(recorder().calls.size(), 1u);
    }
}

TEST_F(RoutingFixture, TargetPathStartsAtItsFirstWord) {
    start({"show"}, {"fan[0]"});
    dispatchTextCommand();
    EXPECT_EQ(recorder().targetIndexSeen, 0u);
}

TEST_F(RoutingFixture, FailureOnTheTargetPathIsReportedAsOperationFailed) {
    recorder().throws = true;
    start({"show"}, {"fan[0]"});
    EXPECT_EQ(dispatchTextCommand(), -1);
    EXPECT_EQ(err_.str(), "Error: Operation failed\nReason: boom\n");
    EXPECT_FALSE(CommandContext::instance().initialized);

    err_.str("");
    // `throws` is still set from above. This table command gets the same catch as the target path,
    // and agent mode moves the report to standard output as JSON.
    start({"powerscheduler"}, {}, true);
    EXPECT_EQ(dispatchTextCommand(), -1);
    EXPECT_EQ(out_.str(), "{\n\t\"ErrorCode\" : 4114,\n\t\"ErrorMessage\" : \"Error: Operation failed\",\n"
                          "\t\"VerboseMessage\" : \"boom\"\n}");
    EXPECT_EQ(err_.str(), "");
}

// Unlike powerscheduler, "raw" has no catch around it in the routing: the exception reaches the
// caller and skips the context's reset.
TEST_F(RoutingFixture, TableHandlerExceptionsPassThroughWithoutReset) {
    recorder().throws = true;
    start({"raw"});
    EXPECT_THROW(dispatchTextCommand(), std::runtime_error);
    EXPECT_TRUE(CommandContext::instance().initialized);
}

// A word whose library registered no handler answers "Function not supported."
// with -1 in either mode, except where the routing gives an agent 0 for a
// command that reports its own outcome.
TEST_F(RoutingFixture, WordsWithoutARowAreNotSupported) {
    // Without rows every lookup misses, the help's and the target path's included.
    const CommandRegistry empty;
    const std::string text = "Function not supported.\n";
    const std::string json =
        "{\n\t\"ErrorCode\" : -1,\n\t\"ErrorMessage\" : \"Function not supported.\",\n\t\"VerboseMessage\" : \"\"\n}";
    struct Case {
        Words words;
        Words targets;
        bool agent;
        bool jsonMode;
        int result;
        std::string out;
        std::string err;
    };
    // Agent mode and JSON mode both answer in JSON on standard output, plain text mode on standard
    // error. "account" for an agent prints the error and still returns 0.
    const Case cases[] = {
        {{"unown"}, {}, false, false, -1, "", text},
        {{"account"}, {}, false, false, -1, "", text},
        {{"account"}, {}, true, false, 0, json, ""},
        {{"textredirection", "connect"}, {}, false, false, -1, "", text},
        {{"POWERScheduler"}, {}, false, false, -1, "", text},
        {{"show"}, {"fan[0]"}, false, false, -1, "", text},
        {{"help"}, {}, false, false, -1, "", text},
        {{"discover"}, {}, false, true, -1, json, ""},
        {{"parsealert", "<alert/>"}, {}, false, true, -1, json, ""},
        {{"indication"}, {}, false, true, -1, json, ""},
        {{"show"}, {"fan[0]"}, false, true, -1, json, ""},
        // A failed text or USB redirection request is a failure for the agent too.
        {{"textredirection"}, {}, false, true, -1, json, ""},
        {{"usbredirection"}, {}, false, true, -1, json, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front() + (c.jsonMode ? " (JSON mode)" : ""));
        // Emptied for each row, since the output is compared whole.
        out_.str("");
        err_.str("");
        start(c.words, c.targets, c.agent, c.jsonMode);
        // JSON rows enter through the other dispatcher, so this table holds both to the same
        // answer for a missing handler.
        const int result = c.jsonMode ? dispatchJsonCommand(empty) : vantrel::dispatchTextCommand(empty);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(out_.str(), c.out);
        EXPECT_EQ(err_.str(), c.err);
    }
}

TEST_F(RoutingFixture, UninitialisedContextIsRefused) {
    CommandContext::instance().reset();
    try {
        dispatchTextCommand();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "CommandContext is not initialized. Call initialize() first.");
    }
    // The refusal must come before any handler runs.
    EXPECT_TRUE(recorder().calls.empty());
}

}  // namespace
}  // namespace vantrel
