// The text-mode KVM start on the in-memory desktop with the test clock: the
// checks of what the viewer needs here, the start sequence with its consent
// wait, the viewer found through the registry file (a recording stand-in)
// and its exit code.
#include "commands/redirection/KVMRedirectionExec.h"

#include "cim/core/testing/InMemoryClient.h"
#include "commands/redirection/KVMViewerLaunch.h"
#include "core/CommandContext.h"
#include "core/InstallationPaths.h"
#include "platform/Clock.h"
#include "platform/Interruption.h"
#include "platform/OutsideArgument.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using pelk::testing::FixtureInstance;
using pelk::testing::InMemoryClient;

// A fake clock that lets the managed system move on while the program waits.
class KVMFlowClock : public platform::Clock {
public:
    TimePoint now() override { return now_; }
    // Returns at once: a wait only moves the fake time on, so a limit of 300 seconds is reached
    // without delay. The callback runs after the time was added, and an exception it throws leaves
    // through the waiting code, which is how a test interrupts a wait.
    void sleepFor(Duration duration) override
    {
        now_ += duration;
        slept_ += duration;
        if (onSleep) onSleep();
    }
    // The sum over the clock's whole life, never set back. A test with several runs has to compare
    // it before and after.
    Duration slept() const { return slept_; }
    std::function<void()> onSleep;

private:
    TimePoint now_{};
    Duration slept_{};
};

// Gives an empty string when the file cannot be opened.
std::string kvmFlowRead(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Parsed once, on first use, and shared unchanged; each simulated desktop is built from this one
// tree.
const Json::Value& kvmFlowDesktop()
{
    static const Json::Value root = [] {
        std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/tools/dashsim/fixtures/desktop.json");
        Json::Value parsed;
        file >> parsed;
        return parsed;
    }();
    return root;
}

// Builds the return value of a simulated method. The type has to name the union member that is
// filled in, here uint32. The handlers in this test answer 0, the CIM code for a completed
// request.
pelk::CCIMPropertyValue kvmFlowAnswer(std::uint32_t value)
{
    pelk::CMPIData data;
    data.type = pelk::CMPI_uint32;
    data.state = pelk::CMPI_goodValue;
    data.value.uint32 = value;
    return pelk::CCIMPropertyValue(data, false);
}

// The key file where an installation keeps it, beside the test program's
// folder. Other tests of that folder use it too, at the same time: it is made
// when missing (whole, by a rename), owner-only, and left as it is (its mode
// is the start failure table's: tests/integration).
std::string kvmFlowKey()
{
    const fs::path key = getExecutableFolder().parent_path() / "certs" / "KVMSSHKey";
    if (!fs::exists(key)) {
        fs::create_directories(key.parent_path());
        // The process ID gives each test program a draft of its own, so two that find no key at
        // once do not write into the same file. The draft gets its mode before the rename, so the
        // key never appears with a wider one.
        const fs::path draft = key.string() + "." + std::to_string(::getpid());
        std::ofstream(draft) << "not a key: the stand-in viewer reads nothing\n";
        fs::permissions(draft, fs::perms::owner_read | fs::perms::owner_write);
        fs::rename(draft, key);
    }
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
    return key.string();
}

// A null value removes the variable, which is not the same as setting it to an empty string. The
// restoring of the environment needs both cases.
void kvmFlowSetEnv(const char* name, const char* value)
{
    if (value != nullptr) {
        ::setenv(name, value, 1);
    } else {
        ::unsetenv(name);
    }
}

class KVMStartFlowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "HOME"}) {
            const char* value = std::getenv(name);
            // One test calls SetUp again for each of its rows. The check keeps the four values
            // saved by the first call and stops the list from growing.
            if (savedEnv_.size() < 4) {
                savedEnv_.emplace_back(name, value != nullptr ? std::optional<std::string>(value) : std::nullopt);
            }
        }
        folder_ = fs::path(::testing::TempDir()) / ("kvmflow-" + std::to_string(::getpid()));
        // Clears what an earlier test of this process left, above all the "args" file, whose
        // presence is read as proof that the viewer ran.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / "viewer" / "bin");
        // A shell script in the viewer's place. A normal run writes its arguments to "args", one
        // per line, and ends with the code in KVM_FLOW_EXIT, or 0 when that is unset.
        const fs::path standIn = folder_ / "viewer" / "bin" / "Lumikon";
        // Its check run (-check) says KVM_FLOW_CHECK as the viewer says a
        // refusal and ends with KVM_FLOW_CHECK_EXIT; it records nothing.
        std::ofstream(standIn) << "#!/bin/sh\nif [ \"$1\" = -check ]; then\n"
                               << "  [ -n \"$KVM_FLOW_CHECK\" ] && echo \"Lumikon: $KVM_FLOW_CHECK\" >&2\n"
                               << "  exit ${KVM_FLOW_CHECK_EXIT:-0}\nfi\n"
                               << "printf '%s\\n' \"$@\" > " << (folder_ / "args").string()
                               << "\nexit ${KVM_FLOW_EXIT:-0}\n";
        // Without the execute permission the script could not be started at all.
        fs::permissions(standIn, fs::perms::owner_all);
        // The installation path without a final separator: "bin" is joined as a folder.
        std::ofstream(folder_ / "registry.reg") << "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Norvex\\KVM Viewer]\n"
                                                << "\"InstallationPath\"=\"" << (folder_ / "viewer").string()
                                                << "\"\n";
        ::setenv("VANTREL_REGISTRY_FILE", (folder_ / "registry.reg").c_str(), 1);
        // What the viewer needs here besides its own check run: a
        // known-hosts file of its installation (the user's own is not looked at).
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        ::setenv("HOME", folder_.c_str(), 1);
        fs::create_directories(folder_ / "viewer" / "config");
        std::ofstream(folder_ / "viewer" / "config" / "known_hosts") << "127.0.0.1 ssh-ed25519 AAAA\n";
        key_ = kvmFlowKey();
        // The program now reads its time from a member of this fixture, so TearDown has to take
        // the clock out again before the fixture is destroyed.
        platform::setClockForTesting(&clock_);
    }
    void TearDown() override
    {
        for (const auto& [name, value] : savedEnv_) kvmFlowSetEnv(name, value ? value->c_str() : nullptr);
        platform::setClockForTesting(nullptr);
        ::unsetenv("VANTREL_REGISTRY_FILE");
        ::unsetenv("KVM_FLOW_EXIT");
        ::unsetenv("KVM_FLOW_CHECK");
        ::unsetenv("KVM_FLOW_CHECK_EXIT");
        // Leaves no options or connection for the next test. The context owns the client, so
        // client_ and sap_ must not be used after this until a new desktop is made.
        CommandContext::instance().reset();
    }

    // Runs `word` on kvmredirection[instance] of the desktop, one desktop per
    // test, each run from disabled access points. The access point answers
    // an enable with the consent states in turn, one per wait.
    int start(const std::string& word, int instance = 0)
    {
        CCmdOption options;
        options.certStoreAuth = certStoreAuth_;
        options.targets = {targetWord_.empty() ? "kvmredirection[" + std::to_string(instance) + "]" : targetWord_};
        CommandContext& context = CommandContext::instance();
        context.initialize(options, {word});
        context.targetIndex = 1;
        // Made only when none is there, so a test can prepare a desktop, put it into the context
        // and then call start. Several starts in one test otherwise share a desktop, and its call
        // counts add up.
        if (!context.connection) context.connection = makeDesktop();
        // A successful start leaves its access point enabled (2), so all of them are set back to
        // disabled (3). This has to come before the enumeration below reads them.
        for (FixtureInstance* sap : client_->repository().instancesOf("root/cimv2", "CIM_KVMRedirectionSAP")) {
            sap->row["EnabledState"] = 3;
        }
        CKVMRedirectionExec exec(pelk::takeKVMRedirectionSAP(pelk::CIM_KVMRedirectionSAP::enumerate(client_)));
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        int result = 0;
        try {
            result = exec.run();
        } catch (const platform::EInterrupted& interruption) {
            // Gives an interruption a result that cannot be taken for 0 or -1: SIGINT is 2, so it
            // becomes -102. Catching it here also lets both captures end.
            result = -100 - interruption.signal;
        }
        out_ = ::testing::internal::GetCapturedStdout();
        err_ = ::testing::internal::GetCapturedStderr();
        return result;
    }

    // The caller receives ownership, while client_ keeps a plain pointer for looking into the
    // repository and the call counts. The function also sets the clock's callback, so a test that
    // wants its own must install it after this call.
    std::unique_ptr<InMemoryClient> makeDesktop()
    {
        auto client = std::make_unique<InMemoryClient>(pelk::testing::FixtureRepository::fromJson(kvmFlowDesktop()));
        client->onMethod("CIM_KVMRedirectionSAP", "RequestStateChange",
                         [this](FixtureInstance& sap, const pelk::CCIMArgument& in, pelk::CCIMArgument*) {
                             // The simulated access point takes on the requested state at once.
                             // Only an enable (2) also sets its operating status, to the first
                             // entry of the consent list; a disable leaves that status alone.
                             const std::uint16_t state = in.native()->getArg("RequestedState", nullptr).value.uint16;
                             sap.row["EnabledState"] = state;
                             if (state == 2 && !consent_.empty()) sap.row["OperatingStatus"] = consent_.front();
                             // Remembered for the sleep callback and enabledState(). The pointer
                             // leads into this client's repository, so tests that replace the
                             // desktop in mid-test set it to null first.
                             sap_ = &sap;
                             return kvmFlowAnswer(0);
                         });
        clock_.onSleep = [this] {
            // Each wait drops one state, but the last one stays for good. With 32769, 32769, 32772
            // the enable shows the first, the first wait the second, and the second wait 32772.
            if (sap_ != nullptr && consent_.size() > 1) {
                consent_.pop_front();
                sap_->row["OperatingStatus"] = consent_.front();
            }
        };
        client_ = client.get();
        return client;
    }

    // Gives -1 while no access point has received a state request, which matches neither enabled
    // nor disabled.
    std::int64_t enabledState() const { return sap_ != nullptr ? sap_->row["EnabledState"].asInt64() : -1; }

    fs::path folder_;
    std::string key_;
    bool certStoreAuth_ = false;
    std::vector<std::pair<const char*, std::optional<std::string>>> savedEnv_;
    KVMFlowClock clock_;
    InMemoryClient* client_ = nullptr;
    FixtureInstance* sap_ = nullptr;
    // With a single state there is nothing to wait for, so a start with the default finishes
    // without sleeping.
    std::deque<std::uint16_t> consent_{32773};
    std::string targetWord_;
    std::string out_;
    std::string err_;
};

TEST_F(KVMStartFlowTest, StartOsKvmEnablesWaitsAndRunsTheViewerFoundThroughTheRegistry)
{
    ASSERT_EQ(start("startoskvm"), 0) << out_ << err_;
    SCOPED_TRACE(out_ + err_);
    // The steps on one stream, each line whole.
    EXPECT_NE(err_.find("[1/3] Enabling KVM SAP .... done\n[2/3] Initializing OS KVM .done\n"
                        "[3/3] Ready to launch KVM Viewer ...\n"),
              std::string::npos);
    // The step lines belong to standard error; standard output must hold none of them.
    EXPECT_EQ(out_.find("/3]"), std::string::npos);
    // The expected text is 33 characters long, so it has to be the very end of the output, with no
    // line break after it.
    EXPECT_EQ(out_.substr(out_.size() - 33), "KVM startoskvm command successful");
    EXPECT_EQ(clock_.slept(), platform::Clock::Duration::zero()) << "enabled at the first poll";
    // Compares the complete file, so an added, missing or reordered argument fails.
    EXPECT_EQ(kvmFlowRead(folder_ / "args"), "-i\n" + key_ + "\n-u\nkvm\n-h\n127.0.0.1\n");
}

TEST_F(KVMStartFlowTest, OnlyExitCodeZeroOfTheViewerIsSuccessAndEachCodeSaysWhy)
{
    struct KVMExitCase {
        const char* code;
        int result;
        const char* out;
        const char* err;
    };
    // Code 2 is reported on standard output, the other failures on standard error. A code without
    // a message of its own, such as 139, is named by its number. An empty text here means that
    // nothing particular is looked for on that stream.
    for (const KVMExitCase& row :
         {KVMExitCase{"0", 0, "", ""}, KVMExitCase{"2", -1, "KVM SSHkey not found in the path provided\n", ""},
          KVMExitCase{"1", -1, "", "Error: The KVM viewer found no display to show its window on"},
          KVMExitCase{"3", -1, "", "Error: The KVM viewer refused its command line"},
          KVMExitCase{"4", -1, "", "Error: The KVM viewer could not connect to 127.0.0.1"},
          KVMExitCase{"5", -1, "",
                      "Error: Certificate authentication of the KVM viewer is not available in this build"},
          KVMExitCase{"6", -1, "",
                      "Error: The KVM viewer was closed before its session with 127.0.0.1 began; no KVM session "
                      "was opened"},
          KVMExitCase{"139", -1, "", "Error: The KVM viewer ended with exit code 139; the KVM session failed\n"}}) {
        SCOPED_TRACE(row.code);
        ::setenv("KVM_FLOW_EXIT", row.code, 1);
        // The rows share one desktop; start() disables its access points first, so the state
        // checked below comes from this row alone.
        EXPECT_EQ(start("startoskvm"), row.result) << err_;
        EXPECT_NE(out_.find(row.out), std::string::npos) << out_;
        EXPECT_NE(err_.find(row.err), std::string::npos) << err_;
        EXPECT_EQ(out_.find("Authentification"), std::string::npos) << "no code blames the key's authentication";
        EXPECT_NE(out_.find(row.result == 0 ? "command successful" : "command failed"), std::string::npos);
        // A session that did not run leaves no access point enabled behind it.
        EXPECT_EQ(enabledState(), row.result == 0 ? 2 : 3);
    }
}

TEST_F(KVMStartFlowTest, WhatTheViewerNeedsHereIsCheckedBeforeTheAccessPointIsEnabled)
{
    struct KVMLocalCase {
        const char* name;
        // Spoils one thing in an installation that is otherwise complete, so the message can only
        // come from that.
        std::function<void()> arrange;
        std::string message;
    };
    // The folder's name depends only on the process ID, so this path and the messages built from
    // it stay right when SetUp makes the folder anew for each row.
    const fs::path knownHosts = folder_ / "viewer" / "config" / "known_hosts";
    const KVMLocalCase cases[] = {
        {"no viewer installed", [this] { std::ofstream(folder_ / "registry.reg", std::ios::trunc) << "\n"; },
         "Viewer not found!\n"},
        {"viewer program missing", [this] { fs::remove(folder_ / "viewer" / "bin" / "Lumikon"); },
         "Error: KVM Viewer binary not found at path: " + (folder_ / "viewer" / "bin" / "Lumikon").string()},
        // The viewer's own check run: its refusal, with its reason, and a
        // viewer its loader refuses.
        {"the viewer's check run finds no display",
         [] {
             ::setenv("KVM_FLOW_CHECK", "no display to show the viewer on: could not connect to display :5", 1);
             ::setenv("KVM_FLOW_CHECK_EXIT", "1", 1);
         },
         "Error: The KVM viewer cannot start here: no display to show the viewer on: could not connect to display "
         ":5\n"},
        {"the viewer's check run refuses its command line",
         [] {
             ::setenv("KVM_FLOW_CHECK", "invalid port +1 (-rp takes a number from 1 to 65535)", 1);
             ::setenv("KVM_FLOW_CHECK_EXIT", "3", 1);
         },
         "Error: The KVM viewer cannot start here: invalid port +1 (-rp takes a number from 1 to 65535)\n"},
        {"the viewer's loader refuses it", [] { ::setenv("KVM_FLOW_CHECK_EXIT", "127", 1); },
         "Error: KVM Viewer binary at path: " + (folder_ / "viewer" / "bin" / "Lumikon").string() +
             " cannot be run: the system does not start it: it ended before it answered (exit code 127)"},
        {"no known-hosts file", [&knownHosts] { fs::remove(knownHosts); },
         "Error: host key of 127.0.0.1:22 cannot be verified: no known-hosts file exists"},
        {"known-hosts file writable by others",
         [&knownHosts] { fs::permissions(knownHosts, fs::perms::others_write, fs::perm_options::add); },
         "Error: known-hosts file " + knownHosts.string() + " is writable by group or others"},
        {"certificate mode", [this] { certStoreAuth_ = true; },
         "Error: KVM redirection cannot authenticate with a certificate: certificate authentication of the viewer "
         "is not available in this build\n"},
    };
    for (const KVMLocalCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Undoes what the row before spoiled: TearDown clears the variables of the check run, and
        // SetUp builds the installation again. The pair keeps the calls balanced with the ones the
        // framework makes around the test.
        TearDown();
        SetUp();
        // SetUp does not touch this member, so it is set back by hand.
        certStoreAuth_ = false;
        row.arrange();
        // Both commands have to pass the same checks; startkvm is also the reason for looking at
        // the power state requests below.
        for (const char* word : {"startoskvm", "startkvm"}) {
            sap_ = nullptr;
            // A new desktop for each command starts its call counts at 0, so the checks below
            // speak of this run alone.
            CommandContext::instance().connection = makeDesktop();
            EXPECT_EQ(start(word), -1) << out_ << err_;
            EXPECT_NE(err_.find(row.message), std::string::npos) << err_;
            EXPECT_NE(out_.find("command failed"), std::string::npos) << out_;
            EXPECT_EQ(client_->countOf("RequestStateChange"), 0U) << "nothing enabled";
            EXPECT_EQ(client_->countOf("RequestPowerStateChange"), 0U) << "nothing rebooted";
            EXPECT_FALSE(fs::exists(folder_ / "args")) << "no viewer ran";
        }
    }
}

TEST_F(KVMStartFlowTest, AStartThatEndsWithoutASessionDisablesWhatItEnabled)
{
    struct KVMUndoCase {
        const char* name;
        // The wait (counted from 1) at which the command is interrupted; 0 never.
        int interruptAt;
        std::deque<std::uint16_t> consent;
        int result;
        const char* message;
    };
    const KVMUndoCase cases[] = {
        {.name = "interrupted in the consent wait", .interruptAt = 1,
         .consent = {32769, 32769, 32772}, .result = -100 - SIGINT, .message = ""},
        {.name = "interrupted in the wait for Enabled", .interruptAt = 1,
         .consent = {32773}, .result = -100 - SIGINT, .message = ""},
    };
    for (const KVMUndoCase& row : cases) {
        SCOPED_TRACE(row.name);
        consent_ = row.consent;
        int waits = 0;
        sap_ = nullptr;
        CommandContext::instance().connection = makeDesktop();
        // Replaces the callback makeDesktop installed, so the consent state no longer moves on: in
        // the first row it is still 32769 when the first wait is interrupted. The order matters,
        // as making the desktop afterwards would overwrite this one.
        clock_.onSleep = [&waits, &row] {
            if (++waits == row.interruptAt) throw platform::EInterrupted{SIGINT};
        };
        // Picks the second row, whose consent state needs no waiting. The handler that enables at
        // once would leave no wait to interrupt, so another one takes its place.
        if (row.consent.front() == 32773 && row.interruptAt != 0) {
            // Enabled but Offline until the system finished: the final wait sleeps.
            client_->onMethod("CIM_KVMRedirectionSAP", "RequestStateChange",
                              [this](FixtureInstance& sap, const pelk::CCIMArgument& in, pelk::CCIMArgument*) {
                                  // An enable stops at 6 and any other request gives 3, so the
                                  // program keeps waiting for 2 until the interruption comes.
                                  sap.row["EnabledState"] =
                                      in.native()->getArg("RequestedState", nullptr).value.uint16 == 2 ? 6 : 3;
                                  sap.row["OperatingStatus"] = 32773;
                                  sap_ = &sap;
                                  return kvmFlowAnswer(0);
                              });
        }
        EXPECT_EQ(start("startoskvm"), row.result) << out_ << err_;
        EXPECT_NE(err_.find(row.message), std::string::npos) << err_;
        // The handler has to receive a second request, after the interruption, for the state to
        // become 3.
        EXPECT_EQ(enabledState(), 3) << "disabled again";
        EXPECT_FALSE(fs::exists(folder_ / "args")) << "no viewer ran";
    }
}

TEST_F(KVMStartFlowTest, ConsentIsWaitedForWithinALimitAndAFailedStartDisablesAgain)
{
    struct KVMConsentCase {
        std::deque<std::uint16_t> states;
        int result;
        const char* message;
        std::int64_t finalState;
        std::chrono::seconds slept;
    };
    // More entries than the wait can use up: at two seconds a wait, the limit of 300 seconds is
    // reached after 150, with 32769 still in front.
    const std::deque<std::uint16_t> forever(400, 32769);
    // The time follows from the number of states before the deciding one: two waits make 4
    // seconds, one makes 2, and a refusal seen at the first poll makes 0.
    for (const KVMConsentCase& row :
         {KVMConsentCase{{32769, 32769, 32772}, 0, "", 2, std::chrono::seconds(4)},
          KVMConsentCase{{32769, 32770}, -1, "KVM Redirection failed. User consent rejection by user\n", 3,
                         std::chrono::seconds(2)},
          KVMConsentCase{{32771}, -1, "KVM Redirection failed. User consent not provided by user\n", 3,
                         std::chrono::seconds(0)},
          KVMConsentCase{forever, -1, "Error: KVM Redirection timed out\n", 3, std::chrono::seconds(300)}}) {
        SCOPED_TRACE(row.message);
        consent_ = row.states;
        // The clock runs on from row to row, so only the difference belongs to this start.
        const auto before = clock_.slept();
        EXPECT_EQ(start("startoskvm"), row.result) << err_;
        EXPECT_NE(err_.find(row.message), std::string::npos) << err_;
        EXPECT_EQ(enabledState(), row.finalState) << "the next start must not be refused";
        EXPECT_EQ(clock_.slept() - before, row.slept);
    }
}

TEST_F(KVMStartFlowTest, RefusedStartsRunNothing)
{
    struct KVMRefusalCase {
        const char* word;
        int instance;
        std::string target;
        const char* message;
    };
    // Three different reasons: an access point that does not support the start, a target without
    // an instance number, and a word that is no command.
    for (const KVMRefusalCase& row :
         {KVMRefusalCase{"startoskvm", 1, "", "KVM Redirection is not supported for this configuration\n"},
          KVMRefusalCase{"startkvm", 0, "kvmredirection", "Error: Invalid instance number"},
          KVMRefusalCase{"start", 0, "", "Error: Invalid command 'start'\n"}}) {
        SCOPED_TRACE(row.message);
        // An empty target makes start() build the word from the instance number.
        targetWord_ = row.target;
        EXPECT_EQ(start(row.word, row.instance), -1);
        EXPECT_NE(err_.find(row.message), std::string::npos) << err_;
        // The rows share one desktop, so the count covers the rows before this one too and has to
        // stay 0 throughout.
        EXPECT_EQ(client_->countOf("RequestStateChange"), 0U);
        EXPECT_FALSE(fs::exists(folder_ / "args"));
    }
}

TEST_F(KVMStartFlowTest, ALegacyViewerHostThatTheViewerCannotTakeIsRefusedBeforeAnyChange)
{
    // The legacy viewer's access point (VNC-RFB) and the host address it is
    // handed, read from the system's interfaces beside its management one.
    struct LegacyHostCase {
        const char* name;
        std::string host;
        std::string reason;
    };
    // Each host breaks one rule, and the refusal has to give the matching reason. The length of
    // 140,000 lies above the 131,072 bytes Linux allows for one argument with 4 KiB pages.
    const LegacyHostCase rows[] = {
        {"an option", "--display=evil.example:0", "it begins with \"-\" and could be read as an option"},
        {"a line end", "10.0.0.7\n-h", "it holds a control character"},
        {"a blank", "10.1.2.3 -x", "it holds a blank"},
        // The kernel would refuse to start the viewer with it (E2BIG).
        {"140,000 bytes", std::string(140000, '7'), "it is longer than one program argument can be"},
    };
    for (const LegacyHostCase& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row changes the desktop's data, so each gets a new one. start() finds it in the
        // context and keeps it.
        CommandContext::instance().reset();
        CommandContext::instance().connection = makeDesktop();
        // The first access point is the one start() addresses by default, as instance 0.
        FixtureInstance& sap = *client_->repository().instancesOf("root/cimv2", "CIM_KVMRedirectionSAP").front();
        sap.row["KVMProtocol"] = 1;
        sap.row["OtherKVMProtocol"] = "VNC-RFB";
        const auto interfaces = client_->repository().instancesOf("root/cimv2", "CIM_IPProtocolEndpoint");
        // Stops the test if there are fewer than two interfaces, since both are indexed below.
        ASSERT_GE(interfaces.size(), 2U);
        // Marks the first interface as the management one, so the host address is taken from the
        // second, which carries the value under test.
        interfaces[0]->row["ElementName"] = "Management IP Interface";
        interfaces[1]->row["IPv4Address"] = row.host;
        EXPECT_EQ(start("startoskvm"), -1);
        // The refusal may quote a very long host, so only the start of the output is shown when
        // this fails.
        EXPECT_NE(err_.find("Error: Rejected the KVM host address from the managed system: " + row.reason),
                  std::string::npos)
            << err_.substr(0, 400);
        EXPECT_EQ(client_->countOf("RequestStateChange"), 0U);
    }
}

TEST(KVMViewerLaunch, ALegacyHostMustFitInTheWordItSharesWithTheOptionInJsonForm)
{
    // Text form: "-h" and the host, two words; JSON form: "-h HOST", one.
    const std::string host(platform::longestProgramArgument() - 2, 'a');
    EXPECT_EQ(kvmHostRefusal(1, host, false), "");
    EXPECT_NE(kvmHostRefusal(1, host, true), "");
    EXPECT_EQ(kvmHostRefusal(1, host.substr(1), true), "");
    // With 2 as the first argument, a host with a blank in it is not refused, though the same text
    // is refused for the legacy viewer above.
    EXPECT_EQ(kvmHostRefusal(2, "10.1.2.3 -x", true), "") << "the viewer's host is the command's own -h";
}

}  // namespace
}  // namespace vantrel
