// Finding the power-management service and its capabilities, and
// RequestPowerStateChange with its checks, answers and jobs.
#include "cim/services/PowerManagementService.h"

#include "PowerTestSupport.h"
#include "cim/core/ChangeAccount.h"
#include "cim/core/SecondaryRead.h"
#include "SignallingClock.h"
#include "platform/Clock.h"
#include "platform/Interruption.h"
#include "wsman/ClientLogStreams.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIArgs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>

namespace pelk {
namespace {

using namespace std::chrono_literals;
using testing::rows;

// Runs power-state requests against an in-memory client built from the desktop fixture. A test
// first edits `root` where it needs to, then calls start(), which builds the client, binds
// `system` and installs a handler in the service's place. The handler records each request in
// `calls` and uses the length of that list to pick the next scripted answer, so a test that calls
// start() in a loop has to clear `calls` itself. Waits go through a fake clock, which lets the
// tests measure sleeping time without spending it.
class PowerManagementServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = platform::FakeClock{};
        // The installed clock is a plain pointer held outside the fixture, so TearDown() has to
        // withdraw it before this member is destroyed.
        platform::setClockForTesting(&clock);
        root = testing::desktopRoot();
    }
    void TearDown() override { platform::setClockForTesting(nullptr); }

    // Builds the client from `root`; each RequestPowerStateChange is recorded
    // and answered with the next of `answers` (a job for 4096).
    void start(std::vector<std::uint32_t> answers = {0}, std::uint16_t jobState = 7)
    {
        client = testing::clientOf(root);
        system = testing::systemNamed(*client, "DASH-DESKTOP-01");
        // Finding the system above has already sent requests; dropping them lets the tests count
        // from zero.
        client->clearRequests();
        // `answers` and `jobState` are captured by value because the handler runs after start()
        // has returned and its parameters are gone.
        client->onMethod("CIM_PowerManagementService", "RequestPowerStateChange",
                         [this, answers, jobState](testing::FixtureInstance&, const CCIMArgument& in,
                                                   CCIMArgument* out) {
                             testing::PowerCall call;
                             for (CMPICount i = 0; i < in.getArgCount(); ++i) {
                                 std::string name;
                                 CCIMPropertyValue value = in.getArgAt(i, name);
                                 call.argumentNames.push_back(name);
                                 if (name == "PowerState") {
                                     call.state = value.data().asUint16();
                                 }
                             }
                             calls.push_back(call);
                             // `calls` already holds the current call, so the index is its size
                             // less one, capped at the last answer. With {1, 0} the first call
                             // gets 1, the second 0, and a third would get 0 again. An empty list
                             // would wrap the index round and make at() throw.
                             const std::uint32_t answer = answers.at(std::min(calls.size(), answers.size()) - 1);
                             if (answer == 4096) {
                                 addJob(*out, jobState);
                             }
                             return testing::uint32Answer(answer);
                         });
    }

    void addJob(CCIMArgument& out, std::uint16_t jobState)
    {
        Json::Value row;
        // Numbered by the calls so far, so that two jobs started in one test have different keys:
        // JOB-1, then JOB-2.
        row["InstanceID"] = "JOB-" + std::to_string(calls.size());
        row["JobState"] = jobState;
        auto& job = client->repository().add(testing::FixtureInstance{"root/cimv2", "CIM_ConcreteJob", row, {}});
        out.addArg("Job", CCIMData::fromObjectPath(client->repository().pathOf(job)));
    }

    // Changes only `root`, so it must run before start() for the client to see the new list. It
    // replaces the property in the first capabilities row.
    void setCapabilities(const char* property, std::vector<int> codes)
    {
        Json::Value list(Json::arrayValue);
        for (int code : codes) {
            list.append(code);
        }
        rows(root, "CIM_PowerManagementCapabilities")[0][property] = list;
    }

    platform::FakeClock clock;
    Json::Value root;
    std::unique_ptr<testing::InMemoryClient> client;
    // Bound to `client`, so start() looks it up anew whenever it replaces the client.
    CIMHandle<CIM_ComputerSystem> system;
    std::vector<testing::PowerCall> calls;
};

TEST_F(PowerManagementServiceTest, AppliedChangeSendsPowerStateAndManagedElementOnly)
{
    start({0});
    EXPECT_EQ(requestPowerStateChange(system, 12, "Requested Power State"), 0U);
    ASSERT_EQ(calls.size(), 1U);
    EXPECT_EQ(calls[0].state, 12);
    EXPECT_EQ(calls[0].argumentNames, (std::vector<std::string>{"PowerState", "ManagedElement"}));
    // The service and its capabilities are found once before the call.
    EXPECT_EQ(client->countOf("Associators"), 2U);
    // Two association walks and the method call make three, so one additional read of the system
    // or the service would fail here.
    EXPECT_EQ(client->requests().size(), 3U);
}

TEST_F(PowerManagementServiceTest, AnswersAndJobs)
{
    struct Row {
        const char* name;
        std::uint16_t state;
        std::vector<std::uint32_t> answers;
        std::uint16_t jobState;
        std::int64_t result;  // -1: EFunctionReturnedWithFailure, -2: EJobNotEnded
        int failureCode;
        std::chrono::seconds slept;
        // The job's reads: one a poll, and none after the one that saw it end.
        std::size_t jobReads;
    };
    // Answer 1 is handed back as a result for states 8 and 5 but raised as a failure for state 2.
    // In these rows 4096 does not come back as a result: a completed job turns it into 0, a
    // running one into EJobNotEnded, and a failed one into a failure that carries 4096.
    const std::vector<Row> cases = {
        {"not supported for off soft", 8, {1}, 7, 1, 0, 0s, 0},
        {"not supported for cycle", 5, {1}, 7, 1, 0, 0s, 0},
        {"not supported for on", 2, {1}, 7, -1, 1, 0s, 0},
        {"failed", 2, {4}, 7, -1, 4, 0s, 0},
        {"invalid state transition", 2, {4097}, 7, -1, 4097, 0s, 0},
        {"job completed", 2, {4096}, 7, 0, 0, 0s, 1},
        // Read at once and every 20 s, the last look at the wait's end.
        {"job still running", 2, {4096}, 4, -2, 0, 100s, 6},
        {"job failed", 2, {4096}, 10, -1, 4096, 0s, 1},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        calls.clear();
        // Sets the slept time back to zero. Assigning to the member keeps its address, so the
        // pointer installed by SetUp() still holds.
        clock = platform::FakeClock{};
        start(row.answers, row.jobState);
        if (row.result >= 0) {
            EXPECT_EQ(requestPowerStateChange(system, row.state, "op"), static_cast<std::uint32_t>(row.result));
        } else if (row.result == -2) {
            EXPECT_THROW(requestPowerStateChange(system, row.state, "op"), EJobNotEnded);
        } else {
            try {
                requestPowerStateChange(system, row.state, "op");
                ADD_FAILURE() << "no exception";
            } catch (const EFunctionReturnedWithFailure& error) {
                EXPECT_EQ(error.functionName(), "CIM_PowerManagementService::RequestPowerStateChange");
                EXPECT_EQ(error.returnValue(), row.failureCode);
            }
        }
        EXPECT_EQ(calls.size(), 1U);
        // For the running job, reads at 0, 20, 40, 60, 80 and 100 s make six reads with five
        // sleeps of 20 s between them, hence 100 s.
        EXPECT_EQ(clock.totalSlept(), row.slept);
        EXPECT_EQ(client->countOf("Get"), row.jobReads);
    }
}

using testing::SignallingClock;

std::vector<std::string>& notices()
{
    // Kept for the whole run of the program, because the sink is a free function and cannot reach
    // a fixture member. A test must clear it before use.
    static std::vector<std::string> said;
    return said;
}

void noticeSink(unsigned char, const char* text) { notices().emplace_back(text); }

TEST_F(PowerManagementServiceTest, AfterASignalThePowerJobIsSettledWithoutWordOfAnUndo)
{
    // A power change is never undone: the notice of its settling says only
    // what it waits for and how long.
    start({4096}, 4);
    SignallingClock signalling;
    platform::setClockForTesting(&signalling);
    notices().clear();
    jobWaitLogSink = noticeSink;
    {
        // Both objects end with this block while the sink is still installed, so a notice written
        // as they go would be counted below as well.
        const platform::InterruptScope interruptible;
        const ChangeAccount changes;
        EXPECT_THROW(requestPowerStateChange(system, 8, "op"), EJobNotEnded);
    }
    // The interruption, the sink and the clock are put back before the first ASSERT, which could
    // leave the body early and carry them into later tests. `signalling` is also a local, so the
    // clock pointer must not outlast it.
    platform::resetInterruptionForTesting();
    jobWaitLogSink = jobWaitNoticeSink;
    platform::setClockForTesting(&clock);
    ASSERT_EQ(notices().size(), 1U);
    // rfind() with position 0 can match only at the very start, so a result of 0 means "begins
    // with". The duration after "at most " is left open.
    EXPECT_EQ(notices()[0].rfind("Waiting for the job of RequestPowerStateChange on CIM_PowerManagementService to end: "
                                 "at most ", 0),
              0U)
        << notices()[0];
    EXPECT_EQ(notices()[0].find("undone"), std::string::npos) << notices()[0];
}

TEST_F(PowerManagementServiceTest, StateOutsidePowerStatesSupportedFailsBeforeAnyCall)
{
    setCapabilities("PowerStatesSupported", {2, 5, 8});
    start();
    try {
        requestPowerStateChange(system, 12, "op");
        ADD_FAILURE() << "no exception";
    } catch (const EFunctionReturnedWithFailure& error) {
        // The failure names the capabilities getter, which tells this check on the client's side
        // apart from a service that answers 1 itself.
        EXPECT_EQ(error.functionName(), "CIM_PowerManagementCapabilities::getPowerStatesSupported");
        EXPECT_EQ(error.returnText(), "Not Supported");
        EXPECT_EQ(error.returnValue(), 1);
    }
    EXPECT_TRUE(calls.empty());
}

TEST_F(PowerManagementServiceTest, WithoutSettablePowerManagementTheOperationIsNotSupported)
{
    struct Row {
        const char* name;
        std::function<void(Json::Value&)> change;
    };
    // The fixture lists "Power State Settable" first, so overwriting entry 0 takes away just that
    // capability. The other two rows empty a whole class instead.
    const std::vector<Row> cases = {
        {"not settable", [](Json::Value& r) { rows(r, "CIM_PowerManagementCapabilities")[0]["PowerChangeCapabilities"][0] = 2; }},
        {"no capabilities", [](Json::Value& r) { rows(r, "CIM_PowerManagementCapabilities") = Json::arrayValue; }},
        {"no service", [](Json::Value& r) { rows(r, "CIM_AssociatedPowerManagementService") = Json::arrayValue; }},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        // Each change edits the tree in place, so every row needs a fresh one; otherwise the
        // earlier removals would pile up.
        root = testing::desktopRoot();
        row.change(root);
        start();
        try {
            requestPowerStateChange(system, 2, "powerCycle");
            ADD_FAILURE() << "no exception";
        } catch (const EFunctionNotSupported& error) {
            // The error carries the operation name given by the caller, not the CIM method's name.
            EXPECT_EQ(error.functionName(), "powerCycle");
        }
        EXPECT_FALSE(isPowerStateSettable(system));
        EXPECT_TRUE(calls.empty());
    }
}

// With a command's log open, a power read that failed is that read's failure,
// raised once (the log is left empty), never "not supported", and no change
// is sent: the capabilities are not listed in place of a walk that failed.
TEST_F(PowerManagementServiceTest, AFailedPowerReadIsItsOwnFailureNotUnsupported)
{
    struct Row {
        const char* name;
        const char* faultedClass;
        testing::FaultKind kind;
    };
    const Row cases[] = {
        {"service walk faulted", "CIM_AssociatedPowerManagementService", testing::FaultKind::cimFault},
        {"capabilities walk faulted", "CIM_ElementCapabilities", testing::FaultKind::cimFault},
        {"capabilities walk lost", "CIM_ElementCapabilities", testing::FaultKind::connectionLost},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        root = testing::desktopRoot();
        start();
        // Faults belong to the client, so they are added after start() has created it. That also
        // keeps them away from the lookup of `system`.
        client->addFault(row.faultedClass, "*", row.kind);
        FailedReadLog log;
        for (const auto& read : std::vector<std::function<void()>>{
                 [&] { requestPowerStateChange(system, 2, "powerOn"); },
                 [&] { readPowerStatesSupported(system); }}) {
            try {
                read();
                ADD_FAILURE() << "no exception";
            } catch (const EFunctionNotSupported& error) {
                ADD_FAILURE() << error.what();
            } catch (const std::exception& error) {
                EXPECT_EQ(readOutcome(error), ReadOutcome::failed) << error.what();
            }
            EXPECT_TRUE(log.empty());
        }
        EXPECT_TRUE(calls.empty());
    }
    // Without a failed read, a missing service is still "not supported".
    FailedReadLog log;
    root = testing::desktopRoot();
    rows(root, "CIM_AssociatedPowerManagementService") = Json::arrayValue;
    start();
    EXPECT_THROW(requestPowerStateChange(system, 2, "powerOn"), EFunctionNotSupported);
}

TEST_F(PowerManagementServiceTest, FindKeepsTheServiceWhenCapabilitiesAreMissing)
{
    rows(root, "CIM_PowerManagementCapabilities") = Json::arrayValue;
    start();
    // Empty instances that serve only as targets for the lookup to fill.
    CIM_PowerManagementService service{CCIMInstance(nullptr, false)};
    CIM_PowerManagementCapabilities capabilities{CCIMInstance(nullptr, false)};
    // False means that the pair is incomplete, not that nothing was found: `service` is filled all
    // the same. Callers must go by the result before they use `capabilities`.
    EXPECT_FALSE(findPowerManagementService(system, service, capabilities));
    EXPECT_EQ(service.readStringProperty("Name"), "PowerManagementService");
    EXPECT_THROW(readPowerStatesSupported(system), EFunctionNotSupported);
}

TEST_F(PowerManagementServiceTest, CapabilityListsAndNames)
{
    start();
    EXPECT_TRUE(isPowerStateSettable(system));
    EXPECT_EQ(getPowerChangeCapabilityNames(system),
              (std::vector<std::string>{"Power State Settable", "Power Cycling Supported"}));
    EXPECT_EQ(readPowerStatesSupported(system), (std::vector<std::uint16_t>{2, 4, 5, 7, 8, 10, 12, 14, 15}));
    // Names keep the order of the codes, so index 1 belongs to code 4, the second in the list
    // above.
    EXPECT_EQ(getPowerStatesSupportedNames(system).at(1), "Sleep -Deep");
}

TEST_F(PowerManagementServiceTest, PowerCycleFallsBackToHardCycle)
{
    // State 9 is not in the fixture's own list. Without it here, the check against the supported
    // states would stop the hard cycle before a second call was made.
    setCapabilities("PowerStatesSupported", {2, 5, 9});
    struct Row {
        const char* name;
        std::vector<std::uint32_t> answers;
        std::size_t calls;
        bool throws;
    };
    // The fallback rests on answer 1 being returned, not raised, for state 5. With {1, 0} the soft
    // cycle gets 1, the hard cycle gets 0, and the result is 0.
    const std::vector<Row> cases = {
        {"soft cycle applied", {0}, 1, false},
        {"hard cycle after refused soft cycle", {1, 0}, 2, false},
        {"hard cycle refused too", {1, 1}, 2, true},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        // A leftover call would make the handler start past the first answer of the next row.
        calls.clear();
        start(row.answers);
        if (row.throws) {
            EXPECT_THROW(powerCycle(system), EFunctionReturnedWithFailure);
        } else {
            EXPECT_EQ(powerCycle(system), 0U);
        }
        ASSERT_EQ(calls.size(), row.calls);
        // One call means that the soft cycle, 5, was enough; with two, the last must be the hard
        // cycle, 9.
        EXPECT_EQ(calls.back().state, row.calls == 1 ? 5 : 9);
    }
}

}  // namespace
}  // namespace pelk
