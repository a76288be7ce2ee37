// The five steps of starttcr on the in-memory desktop with the test clock:
// the reboot, the boot wait's rounds, the terminal program (a recording
// stand-in) with the one-time password in a file, and the disable after.
#include "commands/redirection/TextRedirectionExec.h"
#include "commands/redirection/TextRedirectionRecord.h"

#include "cim/core/testing/InMemoryClient.h"
#include "core/CommandContext.h"
#include "platform/Clock.h"
#include "platform/Interruption.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using pelk::testing::FixtureInstance;
using pelk::testing::InMemoryClient;

std::string tcrFlowRead(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Json::Value tcrFlowDesktop()
{
    std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/tools/dashsim/fixtures/desktop.json");
    Json::Value root;
    file >> root;
    // The flow asks for "CIM_sharedcredential" without a namespace: a real
    // client takes its default one and the simulator reads class names in
    // any case; the in-memory client finds it only as written, there.
    root["classes"]["CIM_sharedcredential"]["superclass"] = "CIM_SharedCredential";
    root["namespaces"][""]["CIM_sharedcredential"] = root["namespaces"]["root/cimv2"]["CIM_SharedCredential"];
    return root;
}

class TextRedirectionFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder_ = fs::path(::testing::TempDir()) / ("tcrflow-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const fs::path standIn = folder_ / "terminal";
        std::ofstream(standIn) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > " << (folder_ / "args").string()
                               << "\nwhile [ $# -gt 1 ]; do [ \"$1\" = -pwfile ] && cat \"$2\" > "
                               << (folder_ / "password").string() << "; shift; done\n";
        fs::permissions(standIn, fs::perms::owner_all);
        ::setenv("VANTREL_TERMINAL_PROGRAM", standIn.c_str(), 1);
        platform::setClockForTesting(&clock_);
    }
    void TearDown() override
    {
        platform::setClockForTesting(nullptr);
        ::unsetenv("VANTREL_TERMINAL_PROGRAM");
        CommandContext::instance().reset();
    }

    // Runs starttcr on the first access point of `root`; its result.
    int startTcr(const Json::Value& root)
    {
        auto client = std::make_unique<InMemoryClient>(pelk::testing::FixtureRepository::fromJson(root));
        client->onMethod("CIM_PowerManagementService", "RequestPowerStateChange",
                         [this](FixtureInstance&, const pelk::CCIMArgument& in, pelk::CCIMArgument*) {
                             const std::uint16_t state = in.native()->getArg("PowerState", nullptr).value.uint16;
                             powerStates_.push_back(state);
                             return powerAnswer_ ? powerAnswer_(state) : answer(0);
                         });
        // As a controller does: an enabled console waits for its terminal.
        client->onMethod("CIM_TextRedirectionSAP", "RequestStateChange",
                         [](FixtureInstance& sap, const pelk::CCIMArgument& in, pelk::CCIMArgument*) {
                             const std::uint16_t state = in.native()->getArg("RequestedState", nullptr).value.uint16;
                             sap.row["EnabledState"] = state == 2 ? 6 : state;
                             return answer(0);
                         });
        client_ = client.get();
        CommandContext& context = CommandContext::instance();
        context.initialize(CCmdOption{}, {"starttcr"});
        context.connection = std::move(client);
        auto cursor = pelk::getTextRedirectionService(client_);
        CTextRedirectionExec exec(pelk::makeTextRedirectionContext(pelk::getTextRedirectionSAP(cursor)));
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int result = 0;
        try {
            result = exec.runCommand(0);
        } catch (const platform::EInterrupted& interruption) {
            result = -100 - interruption.signal;
        }
        out_ = ::testing::internal::GetCapturedStdout();
        err_ = ::testing::internal::GetCapturedStderr();
        return result;
    }

    static pelk::CCIMPropertyValue answer(std::uint32_t value)
    {
        pelk::CMPIData data;
        data.type = pelk::CMPI_uint32;
        data.state = pelk::CMPI_goodValue;
        data.value.uint32 = value;
        return pelk::CCIMPropertyValue(data, false);
    }

    std::vector<std::string> stateRequests() const
    {
        std::vector<std::string> classes;
        for (const auto& request : client_->requests()) {
            if (request.operation == "RequestStateChange") {
                classes.push_back(request.className);
            }
        }
        return classes;
    }

    std::size_t requestsOf(const std::string& operation, const std::string& className) const
    {
        std::size_t count = 0;
        for (const auto& request : client_->requests()) {
            count += request.operation == operation && request.className == className;
        }
        return count;
    }

    // The access point's state as the flow left it.
    std::int64_t enabledState() const
    {
        return client_->repository().instancesOf("root/cimv2", "CIM_TextRedirectionSAP").front()->row["EnabledState"]
            .asInt64();
    }

    fs::path folder_;
    platform::FakeClock clock_;
    InMemoryClient* client_ = nullptr;
    std::vector<std::uint16_t> powerStates_;
    // How the system answers a power change (a result, or a throw); accepted when empty.
    std::function<pelk::CCIMPropertyValue(std::uint16_t)> powerAnswer_;
    std::string out_;
    std::string err_;
};

Json::Value& tcrFlowRows(Json::Value& root, const char* className)
{
    return root["namespaces"]["root/cimv2"][className];
}

TEST_F(TextRedirectionFlowTest, FiveStepsWithTheOneTimePasswordInAFile)
{
    const Json::Value root = tcrFlowDesktop();
    ASSERT_EQ(startTcr(root), 0) << err_;
    for (const char* step : {"Step [1/5]", "Step [2/5] Rebooting the system ... done", "Step [3/5]", "Step [4/5]",
                             "Step [5/5]", "Text Redirection Successful"}) {
        EXPECT_NE(out_.find(step), std::string::npos) << step << "\n" << out_;
    }
    EXPECT_EQ(clock_.totalSlept(), std::chrono::seconds(7)) << "one round of the boot wait";
    EXPECT_EQ(powerStates_, (std::vector<std::uint16_t>{5})) << "a power cycle";
    const std::string args = tcrFlowRead(folder_ / "args");
    SCOPED_TRACE(out_ + err_);
    EXPECT_EQ(args.find("-pw\n"), std::string::npos);
    EXPECT_NE(args.find("-pwfile\n"), std::string::npos);
    EXPECT_EQ(args.find("otp-fixture-Q7v2"), std::string::npos) << "never on the command line";
    EXPECT_EQ(tcrFlowRead(folder_ / "password"), "otp-fixture-Q7v2");
    // Enabled for the session, disabled after it.
    EXPECT_EQ(stateRequests(), (std::vector<std::string>{"CIM_TextRedirectionService", "CIM_TextRedirectionSAP",
                                                         "CIM_TextRedirectionSAP", "CIM_TextRedirectionService"}));
}

TEST_F(TextRedirectionFlowTest, WakeWaitAndBootTimeOut)
{
    struct TcrFlowCase {
        const char* name;
        int powerState;
        const char* otherTextFlow;
        int result;
        std::chrono::seconds slept;
        std::vector<std::uint16_t> powerStates;
        // The system is listed once for its power state and the power
        // action, and again only once woken.
        std::size_t systemListings;
    };
    const TcrFlowCase cases[] = {
        {"asleep: woken first", 4, nullptr, 0, std::chrono::seconds(30 + 7), {2, 5}, 2},
        {"never ready: 42 rounds", 2, "WAIT", -1, std::chrono::seconds(42 * 7), {5}, 1},
        {"ready by its text", 2, "READY", 0, std::chrono::seconds(7), {5}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value root = tcrFlowDesktop();
        tcrFlowRows(root, "CIM_AssociatedPowerManagementService")[0]["PowerState"] = c.powerState;
        if (c.otherTextFlow != nullptr) {
            Json::Value& sap = tcrFlowRows(root, "CIM_TextRedirectionSAP")[0];
            sap["TextFlowType"] = 1;
            sap["OtherTextFlowType"] = c.otherTextFlow;
            root["classes"]["CIM_TextRedirectionSAP"]["properties"]["OtherTextFlowType"] = "string";
        }
        clock_ = platform::FakeClock();
        powerStates_.clear();
        EXPECT_EQ(startTcr(root), c.result) << out_ << err_;
        EXPECT_EQ(clock_.totalSlept(), c.slept);
        EXPECT_EQ(powerStates_, c.powerStates);
        EXPECT_EQ(requestsOf("Enumerate", "CIM_ComputerSystem"), c.systemListings);
        EXPECT_EQ(enabledState(), 3) << "disabled after the session, and after a boot that never ended";
    }
}

// The real clock leaves its waits with this once the command is interrupted.
class InterruptingClock : public platform::FakeClock {
public:
    void sleepFor(Duration) override { throw platform::EInterrupted{SIGTERM}; }
};

TEST_F(TextRedirectionFlowTest, AStartThatEndsWithoutASessionLeavesTheSystemAsItWas)
{
    struct TcrUndoCase {
        const char* name;
        const char* terminal;  // nullptr: the stand-in
        bool interrupted;
        int result;
        const char* message;
        // Whether the access point was enabled (and the system rebooted) before the end.
        bool changed;
    };
    const TcrUndoCase cases[] = {
        {.name = "terminal program missing", .terminal = "/nonexistent/putty", .interrupted = false, .result = -1,
         .message = "Error: PuTTY binary not found at path: /nonexistent/putty", .changed = false},
        {.name = "interrupted in the boot wait", .terminal = nullptr, .interrupted = true, .result = -100 - SIGTERM,
         .message = "", .changed = true},
    };
    const std::string standIn = (folder_ / "terminal").string();
    for (const TcrUndoCase& row : cases) {
        SCOPED_TRACE(row.name);
        ::setenv("VANTREL_TERMINAL_PROGRAM", row.terminal != nullptr ? row.terminal : standIn.c_str(), 1);
        powerStates_.clear();
        InterruptingClock interrupting;
        if (row.interrupted) platform::setClockForTesting(&interrupting);
        EXPECT_EQ(startTcr(tcrFlowDesktop()), row.result) << out_ << err_;
        platform::setClockForTesting(&clock_);
        EXPECT_NE(err_.find(row.message), std::string::npos) << err_;
        EXPECT_EQ(enabledState(), 3) << "as it was before the start";
        EXPECT_FALSE(fs::exists(folder_ / "args")) << "no terminal program ran";
        // A reboot cannot be undone: a missing program is found before it.
        EXPECT_EQ(!stateRequests().empty(), row.changed) << out_;
        EXPECT_EQ(!powerStates_.empty(), row.changed) << out_;
    }
}

// The start's account alone decides what its ending undoes: a reboot after
// which the access point reads Disabled (its firmware started afresh) leaves
// the service the start enabled on, and the undo still switches both off.
TEST_F(TextRedirectionFlowTest, AnUndoDisablesWhatTheStartEnabledWhateverTheAccessPointReads)
{
    powerAnswer_ = [this](std::uint16_t) {
        client_->repository().instancesOf("root/cimv2", "CIM_TextRedirectionSAP").front()->row["EnabledState"] = 3;
        return answer(0);
    };
    InterruptingClock interrupting;
    platform::setClockForTesting(&interrupting);
    EXPECT_EQ(startTcr(tcrFlowDesktop()), -100 - SIGTERM) << out_ << err_;
    platform::setClockForTesting(&clock_);
    const std::vector<std::string> enableThenUndo = {"CIM_TextRedirectionService", "CIM_TextRedirectionSAP",
                                                     "CIM_TextRedirectionSAP", "CIM_TextRedirectionService"};
    EXPECT_EQ(stateRequests(), enableThenUndo) << out_ << err_;
    EXPECT_EQ(client_->repository().instancesOf("root/cimv2", "CIM_TextRedirectionService").front()->row["EnabledState"],
              3);
}

// The reboot tries the next power action only after the system refused one.
// A power change whose reply is lost may have been made (the system may be
// restarting): nothing more is sent, neither another action nor the disable.
TEST_F(TextRedirectionFlowTest, ALostPowerChangeEndsTheStartWithNothingMoreSent)
{
    const auto lost = [](std::uint16_t) -> pelk::CCIMPropertyValue {
        throw pelk::EConnectionFailed(pelk::CMPIStatus{300, "Read failed (timeout or connection lost)"});
    };
    const auto cycleRefused = [](std::uint16_t state) { return answer(state == 5 ? 2 : 0); };
    const auto wakeLost = [&lost](std::uint16_t state) { return state == 2 ? lost(state) : answer(0); };
    struct TcrLostCase {
        const char* name;
        int powerState;
        std::function<pelk::CCIMPropertyValue(std::uint16_t)> powerAnswer;
        int result;
        std::vector<std::uint16_t> powerStates;
        // The state requests: the enable's two, and the disable's two after the session.
        std::vector<std::string> stateRequests;
    };
    const std::vector<std::string> enableOnly{"CIM_TextRedirectionService", "CIM_TextRedirectionSAP"};
    const std::vector<std::string> enableAndDisable{"CIM_TextRedirectionService", "CIM_TextRedirectionSAP",
                                                    "CIM_TextRedirectionSAP", "CIM_TextRedirectionService"};
    const TcrLostCase cases[] = {
        {"power cycle lost", 2, lost, -1, {5}, enableOnly},
        {"wake lost", 4, wakeLost, -1, {2}, enableOnly},
        {"power cycle refused: a reset instead", 2, cycleRefused, 0, {5, 10}, enableAndDisable},
    };
    for (const TcrLostCase& row : cases) {
        SCOPED_TRACE(row.name);
        Json::Value root = tcrFlowDesktop();
        tcrFlowRows(root, "CIM_AssociatedPowerManagementService")[0]["PowerState"] = row.powerState;
        powerStates_.clear();
        powerAnswer_ = row.powerAnswer;
        EXPECT_EQ(startTcr(root), row.result) << out_ << err_;
        EXPECT_EQ(powerStates_, row.powerStates);
        EXPECT_EQ(stateRequests(), row.stateRequests) << out_ << err_;
        if (row.result != 0) {
            EXPECT_NE(out_.find("Error: Rebooting the system\nReason: Read failed (timeout or connection lost)\n"),
                      std::string::npos)
                << out_;
        }
    }
}

}  // namespace
}  // namespace vantrel
