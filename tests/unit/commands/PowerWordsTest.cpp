// The power words of JSON output over the reads they depend on: a list the
// system lacks answers its N/A and succeeds, as text output does; a list that
// could not be read says so with the reason and fails, so a script never
// takes a failed read for an empty list.
#include "commands/system/PowerWords.h"
#include "core/CmdOption.h"
#include "core/CommandContext.h"
#include "tests/unit/cim/services/PowerTestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace vantrel {
namespace {

using pelk::testing::FaultKind;
using SystemHandle = pelk::CIMHandle<pelk::CIM_ComputerSystem>;

struct Word {
    const char* name;
    int (*write)(const SystemHandle&);
    // The class the word's values come from, and what it answers without it.
    const char* source;
    const char* none;
    int noneResult;
};

const Word kWords[] = {
    {"availablestates", writeAvailablePowerStates, "CIM_AssociatedPowerManagementService", "null", 0},
    {"supportedstates", writeSupportedPowerStates, "CIM_PowerManagementCapabilities",
     "\"Supported Power States - N/A\"", 0},
    {"availablestates2", writeAvailablePowerStates2, "CIM_AssociatedPowerManagementService",
     "\"Available Power States\" : []", 0},
    {"supportedstates2", writeSupportedPowerStates2, "CIM_PowerManagementCapabilities",
     "\"Supported Power States\" : []", 0},
    {"status", writePowerStatus, "CIM_AssociatedPowerManagementService", "\"PowerState\" : \"N/A\"", 0},
};

struct Outcome {
    const char* name;
    std::optional<FaultKind> fault;
};

const Outcome kFailures[] = {
    {"fault", FaultKind::cimFault},
    {"unreadable reply", FaultKind::unreadableReply},
    {"lost connection", FaultKind::connectionLost},
};

struct WordRun {
    int result;
    std::string out;
};

WordRun runWord(const Word& word, std::optional<FaultKind> fault)
{
    auto client = pelk::testing::clientOf(pelk::testing::desktopRoot());
    const SystemHandle system = pelk::testing::systemNamed(*client, "DASH-DESKTOP-01");
    if (fault) {
        client->addFault(word.source, "*", *fault);
    }
    CCmdOption options;
    options.jsonMode = true;
    CommandContext::instance().initialize(options, {});
    ::testing::internal::CaptureStdout();
    const int result = word.write(system);
    WordRun run{result, ::testing::internal::GetCapturedStdout()};
    CommandContext::instance().reset();
    return run;
}

TEST(PowerWordsTest, FailedReadsFailWithTheirReason)
{
    for (const Word& word : kWords) {
        for (const Outcome& outcome : kFailures) {
            SCOPED_TRACE(std::string(word.name) + ", " + outcome.name);
            const WordRun run = runWord(word, outcome.fault);
            EXPECT_EQ(run.result, -1);
            EXPECT_NE(run.out.find("\"ErrorCode\" : -1"), std::string::npos) << run.out;
            EXPECT_NE(run.out.find(std::string("could not read ") + word.source), std::string::npos) << run.out;
            EXPECT_EQ(run.out.find("N/A"), std::string::npos) << run.out;
        }
    }
}

TEST(PowerWordsTest, ReadAndAbsentListsAnswerAsBefore)
{
    for (const Word& word : kWords) {
        SCOPED_TRACE(word.name);
        const WordRun answered = runWord(word, std::nullopt);
        EXPECT_EQ(answered.result, 0) << answered.out;
        EXPECT_EQ(answered.out.find("could not read"), std::string::npos) << answered.out;
        const WordRun absent = runWord(word, FaultKind::destinationUnreachable);
        EXPECT_EQ(absent.out.find("could not read"), std::string::npos) << absent.out;
        EXPECT_EQ(absent.result, word.noneResult);
        EXPECT_NE(absent.out.find(word.none), std::string::npos) << absent.out;
    }
}

}  // namespace
}  // namespace vantrel
