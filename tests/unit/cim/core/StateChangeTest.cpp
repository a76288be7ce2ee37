// RequestStateChange with its job wait on a fake clock, the account of the
// changes it makes, the generic method call, and the states an element's
// capabilities accept.
#include "cim/core/ChangeAccount.h"
#include "cim/core/MethodCalls.h"
#include "cim/core/SameInstance.h"
#include "cim/core/classes/CIM_Account.h"
#include "cim/core/classes/CIM_ComputerSystem.h"
#include "CimTestSupport.h"
#include "SignallingClock.h"
#include "platform/Clock.h"
#include "platform/Interruption.h"
#include "wsman/ClientLogStreams.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIArgs.h"

#include <gtest/gtest.h>

#include <csignal>
#include <exception>
#include <functional>

namespace pelk {
namespace {

ChangeRequest asked(std::string element, std::string method, std::optional<std::uint16_t> requested,
                    std::optional<std::uint16_t> before)
{
    ChangeRequest request;
    request.element = std::move(element);
    request.method = std::move(method);
    request.requested = requested;
    request.before = before;
    return request;
}

using namespace std::chrono_literals;

class StateChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock = platform::FakeClock{};
        platform::setClockForTesting(&clock);
        client = testing::accountsClient(1);
        account = std::make_unique<CIM_Account>(getAccount(CIM_Account::enumerate(client.get())));
        client->clearRequests();
    }
    void TearDown() override { platform::setClockForTesting(nullptr); }

    platform::FakeClock clock;
    std::unique_ptr<testing::InMemoryClient> client;
    std::unique_ptr<CIM_Account> account;
};

TEST_F(StateChangeTest, JobOutcomes)
{
    // One Get a poll, and the job's end as that poll read it: no read after
    // it could unmake it. A job still running when the wait ends is no
    // refusal: the system may make the change yet.
    struct Row {
        const char* name;
        int polls;  // the job's state changes on this Get
        std::uint16_t finalState;
        std::optional<std::uint32_t> result;  // none: EJobNotEnded
        std::size_t gets;
        std::chrono::seconds slept;
        ChangeOutcome outcome;
    };
    const std::vector<Row> rows = {
        {"completed at the first poll", 1, 7, 0, 1, 0s, ChangeOutcome::made},
        {"completed at the second poll", 2, 7, 0, 2, 20s, ChangeOutcome::made},
        // Read at once and every 20 s, the last look at the wait's end: no pause that no read follows.
        {"still running at the wait's end", 100, 7, std::nullopt, 6, 100s, ChangeOutcome::running},
        {"completed at the wait's end", 6, 7, 0, 6, 100s, ChangeOutcome::made},
        {"terminated at the first poll", 1, 8, 4096, 1, 0s, ChangeOutcome::refused},
        {"killed at the first poll", 1, 9, 4096, 1, 0s, ChangeOutcome::refused},
        {"failed with an exception", 2, 10, 4096, 2, 20s, ChangeOutcome::refused},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        const ChangeAccount changes;
        client->setJobBehaviour(row.polls, row.finalState);
        if (row.result) {
            EXPECT_EQ(account->requestStateChange(3), *row.result);
        } else {
            EXPECT_THROW(account->requestStateChange(3), EJobNotEnded);
        }
        EXPECT_EQ(client->countOf("Get"), row.gets);
        EXPECT_EQ(clock.totalSlept(), row.slept);
        EXPECT_EQ(client->countOf("RequestStateChange"), 1U);
        ASSERT_EQ(changes.requests().size(), 1U);
        EXPECT_EQ(changes.requests()[0].outcome, row.outcome);
        EXPECT_EQ(changes.requests()[0].element, "CIM_Account");
        EXPECT_EQ(changes.requests()[0].requested, std::optional<std::uint16_t>(3));
    }
}

TEST_F(StateChangeTest, AJobRunsOnThroughEveryStateButTheFourEnds)
{
    // Only Completed (7), Terminated, Killed and Exception (10) end a job
    // (CIM_ConcreteJob's JobState map). A job that reads another state once
    // (Service, Query Pending, a reserved or vendor value, Shutting Down) is
    // still running: the wait goes on to its Completed read.
    for (const std::uint16_t state : {0, 2, 6, 11, 12, 13, 32767, 32768, 65535}) {
        SCOPED_TRACE(state);
        SetUp();
        const ChangeAccount changes;
        client->setJobBehaviour(2, 7, state);
        EXPECT_EQ(account->requestStateChange(3), 0U);
        EXPECT_EQ(client->countOf("Get"), 2U);
        EXPECT_EQ(clock.totalSlept(), 20s);
        EXPECT_EQ(changes.requests().back().outcome, ChangeOutcome::made);
    }
}

TEST_F(StateChangeTest, AJobWhoseReadsAllFailLeavesTheChangeInTheMaking)
{
    // A failed read is read again within seconds, three times in a row; the
    // last read's failure ends the wait. Whatever failed it, a fault or a
    // reply lost or unreadable, the job may have ended Completed: no refused
    // change and no failed one, but a job that could not be read. Its end was
    // not seen: the account holds it in the making, asked off as one whose
    // job had not ended.
    struct Row {
        testing::FaultKind kind;
        const char* failure;
    };
    const std::vector<Row> rows = {
        {testing::FaultKind::cimFault, "wsman:InternalError"},
        {testing::FaultKind::connectionLost, "Connection reset"},
        {testing::FaultKind::unreadableReply, "Reply is not well-formed XML"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.failure);
        SetUp();
        const ChangeAccount changes;
        client->setJobBehaviour(1, 7);
        client->addFault("CIM_ConcreteJob", "Get", row.kind);
        try {
            account->requestStateChange(3);
            ADD_FAILURE() << "no failure raised";
        } catch (const EJobNotRead& error) {
            const std::string said = error.what();
            EXPECT_EQ(said.rfind("RequestStateChange: its job could not be read; whether the change is made is not "
                                 "known (",
                                 0),
                      0U)
                << said;
            EXPECT_NE(said.find(row.failure), std::string::npos) << said;
            EXPECT_FALSE(failedWithoutChange(error));
        }
        EXPECT_EQ(client->countOf("Get"), 3U);
        EXPECT_EQ(clock.totalSlept(), 4s) << "no pause after the last read";
        EXPECT_EQ(client->countOf("RequestStateChange"), 1U);
        EXPECT_EQ(changes.requests().back().outcome, ChangeOutcome::running);
        EXPECT_TRUE(changes.undoWanted()) << "a change whose job's end was not seen is asked off";
    }
}

// A clock at whose wait's last look (100 s slept) the system stops
// answering job reads: for one read, or for good.
class LastLookFaultClock : public platform::FakeClock {
public:
    LastLookFaultClock(testing::InMemoryClient& client, bool once) : client_(client), once_(once) {}

    void sleepFor(Duration duration) override
    {
        platform::FakeClock::sleepFor(duration);
        if (totalSlept() == std::chrono::seconds(100)) {
            client_.addFault("CIM_ConcreteJob", "Get", testing::FaultKind::connectionLost);
        } else if (once_) {
            client_.clearFaults();
        }
    }

private:
    testing::InMemoryClient& client_;
    bool once_;
};

TEST_F(StateChangeTest, AFailedReadAtTheLastLookIsReadAgain)
{
    // The job may have ended within the wait: a lost reply at its end is
    // read again 2 s later, as any other, three failures in a row at most.
    struct Row {
        const char* name;
        bool once;
        std::size_t gets;
        std::chrono::seconds slept;
        ChangeOutcome outcome;
    };
    const std::vector<Row> rows = {
        {"lost once, then read Completed", true, 7, 102s, ChangeOutcome::made},
        // Accepted, and its end never seen: in the making, asked off as a job not ended is.
        {"lost for good", false, 8, 104s, ChangeOutcome::running},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        LastLookFaultClock faulting(*client, row.once);
        platform::setClockForTesting(&faulting);
        const ChangeAccount changes;
        // The job has ended by the last look.
        client->setJobBehaviour(6, 7);
        if (row.outcome == ChangeOutcome::made) {
            EXPECT_EQ(account->requestStateChange(3), 0U);
        } else {
            EXPECT_ANY_THROW(account->requestStateChange(3));
        }
        EXPECT_EQ(client->countOf("Get"), row.gets);
        EXPECT_EQ(faulting.totalSlept(), row.slept);
        ASSERT_EQ(changes.requests().size(), 1U);
        EXPECT_EQ(changes.requests()[0].outcome, row.outcome);
        platform::setClockForTesting(&clock);
    }
}

std::vector<std::string>& notices()
{
    static std::vector<std::string> said;
    return said;
}

void noticeSink(unsigned char, const char* text) { notices().emplace_back(text); }

TEST_F(StateChangeTest, ALongWaitSaysOnceWhatItWaitsForAndTheTimeLeftToItsEnd)
{
    // The notice comes at the second pause (after the read at 20 s), with
    // the changed element's class and the time left to the wait's end: 84 s
    // on its schedule, and four reads that may run past it, each within the
    // client's time limit.
    struct Row {
        const char* name;
        int polls;
        int readLimit;
        std::vector<std::string> said;
    };
    const std::string notice = "Waiting for the job of RequestStateChange on CIM_Account to end: at most ";
    const std::vector<Row> rows = {
        {"ends at the first pause", 2, 10, {}},
        {"ends later", 4, 10, {notice + "124 seconds more\n"}},
        {"never ends", 100, 10, {notice + "124 seconds more\n"}},
        {"with a longer time limit", 100, 60, {notice + "324 seconds more\n"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        notices().clear();
        jobWaitLogSink = noticeSink;
        const ChangeAccount changes;
        client->setJobBehaviour(row.polls, 7);
        client->setTimeout(row.readLimit);
        try {
            account->requestStateChange(3);
        } catch (const EJobNotEnded&) {
        }
        jobWaitLogSink = jobWaitNoticeSink;
        EXPECT_EQ(notices(), row.said);
    }
}

using testing::SignallingClock;

// Runs `body` in an interruptible start with an account of its own, on a
// clock that brings a signal during the first pause.
void withASignalInTheFirstPause(platform::FakeClock& usual,
                                const std::function<void(SignallingClock&, const ChangeAccount&)>& body)
{
    SignallingClock signalling;
    platform::setClockForTesting(&signalling);
    {
        const platform::InterruptScope interruptible;
        const ChangeAccount changes;
        body(signalling, changes);
    }
    platform::resetInterruptionForTesting();
    platform::setClockForTesting(&usual);
}

TEST_F(StateChangeTest, AfterASignalTheJobInTheMakingIsSettledAndNoNewChangeGoesOut)
{
    withASignalInTheFirstPause(clock, [this](SignallingClock& signalling, const ChangeAccount& changes) {
        client->setJobBehaviour(3, 7);
        notices().clear();
        jobWaitLogSink = noticeSink;
        // The signal comes in the job's first pause: the job is read to its end, a second apart.
        EXPECT_EQ(account->requestStateChange(2), 0U);
        EXPECT_EQ(signalling.totalSlept(), 21s);
        jobWaitLogSink = jobWaitNoticeSink;
        // The account's change is undone after it, and the notice says so.
        ASSERT_EQ(notices().size(), 1U);
        EXPECT_NE(notices()[0].find(", before what it changes is undone\n"), std::string::npos) << notices()[0];
        EXPECT_EQ(changes.requests().back().outcome, ChangeOutcome::made);
        // No new change after the signal...
        EXPECT_THROW(account->requestStateChange(3), platform::EInterrupted);
        EXPECT_EQ(client->countOf("RequestStateChange"), 1U);
        EXPECT_EQ(changes.requests().back().outcome, ChangeOutcome::notSent);
        EXPECT_TRUE(changes.outstanding("CIM_Account"));
        // ...but the undo, which the account then holds as done.
        {
            const platform::InterruptDeferral undoing;
            client->setJobBehaviour(1, 7);
            EXPECT_EQ(account->requestStateChange(3), 0U);
        }
        EXPECT_EQ(client->countOf("RequestStateChange"), 2U);
        EXPECT_TRUE(changes.requests().back().undo);
        EXPECT_FALSE(changes.outstanding("CIM_Account"));
    });
}

TEST_F(StateChangeTest, ASilentSystemEndsTheSettlingAfterThreeFailedReads)
{
    withASignalInTheFirstPause(clock, [this](SignallingClock&, const ChangeAccount& changes) {
        client->setJobBehaviour(5, 7);
        client->addFault("CIM_ConcreteJob", "Get", testing::FaultKind::connectionLost);
        EXPECT_ANY_THROW(account->requestStateChange(2));
        EXPECT_EQ(client->countOf("Get"), 3U);
        EXPECT_EQ(changes.requests().back().outcome, ChangeOutcome::running);
    });
}

TEST_F(StateChangeTest, TheAccountUndoesWhatWasMadeOnceAndNeverARefusalOrNoChange)
{
    struct Row {
        const char* name;
        std::uint32_t answer;
        bool undoSent;
        bool undoAnswered;
        bool outstanding;
    };
    const std::vector<Row> rows = {
        {"made, not undone", 0, false, false, true},
        {"refused", 2, false, false, false},
        {"made and undone", 0, true, true, false},
        // A refused undo is said, never sent again.
        {"made, undo refused", 0, true, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        ChangeAccount changes;
        const std::size_t change = changes.open(asked("CIM_TextRedirectionSAP", "RequestStateChange", 2, 3));
        changes.settle(change, row.answer == 0 ? ChangeOutcome::made : ChangeOutcome::refused);
        if (row.undoSent) {
            const platform::InterruptDeferral undoing;
            const std::size_t undo = changes.open(asked("CIM_TextRedirectionSAP", "RequestStateChange", 3, 2));
            changes.settle(undo, row.undoAnswered ? ChangeOutcome::made : ChangeOutcome::refused);
        }
        EXPECT_EQ(changes.outstanding("CIM_TextRedirectionSAP"), row.outstanding);
        EXPECT_EQ(changes.undoWanted(), row.outstanding);
    }
    // A service asked for the state it was in changed nothing.
    ChangeAccount changes;
    changes.settle(changes.open(asked("CIM_TextRedirectionService", "RequestStateChange", 2, 2)), ChangeOutcome::made);
    EXPECT_FALSE(changes.undoWanted());
    // A power change is never undone; lost, it is what is not known.
    changes.settle(changes.open(asked("CIM_PowerManagementService", "RequestPowerStateChange", 5, {})),
                   ChangeOutcome::notKnown);
    EXPECT_FALSE(changes.anyOutstanding());
    EXPECT_TRUE(changes.powerChangeNotKnown());
}

TEST_F(StateChangeTest, TheAccountKeepsWhereEachChangeWentForItsUndo)
{
    // The undo needs no read: the references the changes went to, the latest
    // first, each element once, and nothing once its undo went out.
    const ChangeAccount changes;
    client->setJobBehaviour(1, 7);
    EXPECT_EQ(account->requestStateChange(2), 0U);
    EXPECT_EQ(account->requestStateChange(6), 0U);
    const std::vector<CCIMObjectPath> enabled = changes.outstandingElements();
    ASSERT_EQ(enabled.size(), 1U);
    EXPECT_EQ(enabled[0].getClassName(), "CIM_Account");
    EXPECT_TRUE(namesSameInstance(account->getObjectPath(), enabled[0]));
    {
        const platform::InterruptDeferral undoing;
        CIM_Account undo{CCIMInstance(enabled[0])};
        undo.initialize(client.get());
        EXPECT_EQ(undo.requestStateChange(3), 0U);
    }
    EXPECT_TRUE(changes.outstandingElements().empty());

    // A power change whose job had not ended may restart the system yet.
    ChangeAccount power;
    power.settle(power.open(asked("CIM_PowerManagementService", "RequestPowerStateChange", 5, {})),
                 ChangeOutcome::running);
    EXPECT_TRUE(power.powerChangeNotKnown());
}

TEST_F(StateChangeTest, AnEnableBeforeAPowerChangeIsAskedOffUnlessThePowerChangeIsLost)
{
    // The restart is not known either way; only a lost reply stops the undo.
    struct Row {
        const char* name;
        ChangeOutcome power;
        bool undo;
    };
    const Row rows[] = {
        {.name = "its job had not ended", .power = ChangeOutcome::running, .undo = true},
        {.name = "its reply lost", .power = ChangeOutcome::notKnown, .undo = false},
        {.name = "made", .power = ChangeOutcome::made, .undo = true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ChangeAccount changes;
        changes.settle(changes.open(asked("CIM_TextRedirectionSAP", "RequestStateChange", 2, 3)),
                       ChangeOutcome::made);
        changes.settle(changes.open(asked("CIM_PowerManagementService", "RequestPowerStateChange", 5, {})),
                       row.power);
        EXPECT_EQ(changes.powerChangeNotKnown(), row.power != ChangeOutcome::made);
        EXPECT_EQ(changes.undoWanted(), row.undo);
        EXPECT_TRUE(changes.outstanding("CIM_TextRedirectionSAP"));
    }
}

TEST_F(StateChangeTest, ImmediateAnswerNeedsNoJobAndTimeoutIsNeverSent)
{
    bool timeoutSent = true;
    client->onMethod("CIM_Account", "RequestStateChange",
                     [&](testing::FixtureInstance&, const CCIMArgument& in, CCIMArgument*) {
                         CMPIStatus rc;
                         in.native()->getArg("TimeoutPeriod", &rc);
                         timeoutSent = rc.rc == CMPI_RC_OK;
                         CMPIData zero;
                         zero.type = CMPI_uint32;
                         zero.state = CMPI_goodValue;
                         return CCIMPropertyValue(zero, false);
                     });
    EXPECT_EQ(account->requestStateChange(2), 0U);
    EXPECT_FALSE(timeoutSent);
    EXPECT_EQ(client->requests().size(), 1U);
}

TEST_F(StateChangeTest, JobStartedWithoutAJobOutputIsNotWaitedFor)
{
    client->onMethod("CIM_Account", "RequestStateChange", [](testing::FixtureInstance&, const CCIMArgument&,
                                                             CCIMArgument*) {
        CMPIData started;
        started.type = CMPI_uint32;
        started.state = CMPI_goodValue;
        started.value.uint32 = 4096;
        return CCIMPropertyValue(started, false);
    });
    // Started, with nothing to follow: no wait ran, and whether the change
    // is made is not known; the unnamed job runs all the same, so the
    // change is in the making and asked off as one whose job had not ended.
    const ChangeAccount changes;
    try {
        account->requestStateChange(2);
        ADD_FAILURE() << "no failure raised";
    } catch (const EJobNotNamed& error) {
        EXPECT_STREQ(error.what(), "RequestStateChange: a job started that the system did not name; whether the "
                                   "change is made is not known");
        EXPECT_FALSE(failedWithoutChange(error));
        EXPECT_NE(dynamic_cast<const EJobEndNotSeen*>(&error), nullptr);
    }
    EXPECT_EQ(client->countOf("Get"), 0U);
    EXPECT_EQ(changes.requests().back().outcome, ChangeOutcome::running);
    EXPECT_TRUE(changes.undoWanted());
}

TEST_F(StateChangeTest, ReturnValuesAreCheckedAndConverted)
{
    struct Row {
        const char* name;
        CMPIType type;
        CMPIValueState state;
        const char* text;
        std::string outcome;
    };
    const std::vector<Row> rows = {
        {"number in a string", CMPI_string, CMPI_goodValue, "5", "5"},
        {"null return value", CMPI_uint32, CMPI_nullValue, "", "ECIMInvalidData"},
        {"boolean return value", CMPI_boolean, CMPI_goodValue, "", "EInvalidValueObject"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CCIMData text = CCIMData::fromString(row.text);
        client->onMethod("CIM_Account", "Answer", [&](testing::FixtureInstance&, const CCIMArgument&, CCIMArgument*) {
            CMPIData data;
            data.type = row.type;
            data.state = row.state;
            if (row.type == CMPI_string) {
                data.value = text.getValue();  // borrowed: `text` outlives the call
            }
            return CCIMPropertyValue(data, false);
        });
        std::string outcome;
        try {
            outcome = std::to_string(invokeMethod(client.get(), account->getObjectPath(), "Answer", CCIMArgument(),
                                                  nullptr));
        } catch (const ECIMInvalidData&) {
            outcome = "ECIMInvalidData";
        } catch (const EInvalidValueObject&) {
            outcome = "EInvalidValueObject";
        }
        EXPECT_EQ(outcome, row.outcome);
    }
}

TEST_F(StateChangeTest, RequestedStatesSupportedComeFromTheFirstCapabilities)
{
    auto desktop = testing::desktopClient();
    auto system = getComputerSystem(CIM_ComputerSystem::enumerate(desktop.get()));
    EXPECT_EQ(system.getRequestedStatesSupported(), (std::vector<std::uint16_t>{2, 3, 11}));
    EXPECT_EQ(system.getRequestedStatesSupportedText(), (std::vector<std::string>{"Enabled", "Disabled", "Reset"}));
    EXPECT_TRUE(system.hasRequestedStatesSupported());
    EXPECT_EQ(desktop->requests().back().properties, std::vector<std::string>{"RequestedStatesSupported"});

    auto desktopAccount = getAccount(CIM_Account::enumerate(desktop.get()));
    EXPECT_EQ(desktopAccount.getRequestedStatesSupported(), (std::vector<std::uint16_t>{2, 3}));

    // The accounts fixture ties no capabilities to its accounts.
    EXPECT_TRUE(account->getRequestedStatesSupported().empty());
    EXPECT_FALSE(account->hasRequestedStatesSupported());
    EXPECT_EQ(CIM_EnabledLogicalElement::getResultText(4097), "Invalid State Transition");
}

}  // namespace
}  // namespace pelk
