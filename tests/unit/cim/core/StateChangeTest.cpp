// RequestStateChange with its job wait on a fake clock, the generic method
// call, and the states an element's capabilities accept.
#include "cim/core/classes/CIM_Account.h"
#include "cim/core/classes/CIM_ComputerSystem.h"
#include "CimTestSupport.h"
#include "platform/Clock.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIArgs.h"

#include <gtest/gtest.h>

#include <exception>

namespace pelk {
namespace {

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
    struct Row {
        const char* name;
        int polls;  // the job's state changes on this Get
        std::uint16_t finalState;
        std::uint32_t result;
        std::size_t gets;
        std::chrono::seconds slept;
    };
    const std::vector<Row> rows = {
        {"completed at the first poll", 1, 7, 0, 3, 0s},
        {"completed at the second poll", 3, 7, 0, 5, 20s},
        {"still running after five polls", 100, 7, 4096, 11, 100s},
        {"terminated at the first poll", 1, 8, 4096, 3, 0s},
        {"failed with an exception", 3, 10, 4096, 5, 20s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        client->setJobBehaviour(row.polls, row.finalState);
        EXPECT_EQ(account->requestStateChange(3), row.result);
        EXPECT_EQ(client->countOf("Get"), row.gets);
        EXPECT_EQ(clock.totalSlept(), row.slept);
        EXPECT_EQ(client->countOf("RequestStateChange"), 1U);
    }
}

TEST_F(StateChangeTest, AJobWhoseReadsAllFailEndsWithTheChangeNotKnown)
{
    // Every poll is made although the ones before it failed; the last read's
    // failure ends the wait, and even a fault is no refused change.
    for (testing::FaultKind kind : {testing::FaultKind::cimFault, testing::FaultKind::connectionLost}) {
        SCOPED_TRACE(static_cast<int>(kind));
        SetUp();
        client->setJobBehaviour(1, 7);
        client->addFault("CIM_ConcreteJob", "Get", kind);
        bool notKnown = false;
        try {
            account->requestStateChange(3);
        } catch (const std::exception& error) {
            notKnown = !failedWithoutChange(error);
        }
        EXPECT_TRUE(notKnown);
        EXPECT_EQ(clock.totalSlept(), 100s);
        EXPECT_EQ(client->countOf("RequestStateChange"), 1U);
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
    EXPECT_EQ(account->requestStateChange(2), 4096U);
    EXPECT_EQ(client->countOf("Get"), 0U);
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
