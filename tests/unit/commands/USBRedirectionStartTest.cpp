// The USB redirection starts on the in-memory desktop: the certificate
// search of -a cert (which needs no key file and switches nothing on), what
// the session needs on this machine (checked before anything is switched on),
// and a cloud relay that gives no local port (the access point is switched
// off again).
#include "commands/redirection/USBRedirectionExec.h"
#include "commands/redirection/USBRedirectionJsonIo.h"

#include "cim/core/testing/InMemoryClient.h"
#include "cim/services/FolderRedirection.h"
#include "cim/services/USBRedirection.h"
#include "core/CommandContext.h"
#include "core/InstallationPaths.h"
#include "platform/certstore/CertificateStore.h"
#include "wsman/PelkError.h"

#include "tests/unit/platform/LoopbackPeers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using pelk::testing::InMemoryClient;

// Runs the USB redirection commands against an in-memory desktop and checks how a start that
// cannot finish ends. Most tests go through startOnDesktop, which makes a fresh desktop the
// connection of the shared CommandContext, runs one start and returns the result, the captured
// text and the request counts. The counts tell whether anything was switched on or rebooted, and
// the final state tells whether it was switched off again. Tests that must get past the local
// checks first prepare the key file, HOME and the known-hosts file. The last test calls the
// command target itself, because the words are counted there.
constexpr const char* kUsbrTestSerial = "7A11CE05";
constexpr const char* kNoCertificate =
    "Error: No DASH certificate found in the Windows Certificate Store for USB redirection.\n";
// A certificate that was found still ends the start with -1, so only this text tells a successful
// search from a failed one.
constexpr const char* kCertificateUnusable =
    "Error: USB redirection cannot authenticate with a certificate: X.509 SSH authentication is not available on "
    "Linux.\n";

// The fixture is read again on each call, so what one start changes on its desktop does not reach
// the next.
std::unique_ptr<InMemoryClient> usbStartDesktop()
{
    std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/tools/dashsim/fixtures/desktop.json");
    Json::Value root;
    file >> root;
    return std::make_unique<InMemoryClient>(pelk::testing::FixtureRepository::fromJson(root));
}

struct StartOutcome {
    int result;
    std::string out;
    std::string err;
    // Counts the RequestStateChange calls for the service and the access point together: an enable
    // makes 2, and a disable after it brings the count to 4.
    std::size_t stateChanges;
    std::size_t powerChanges;
    std::uint16_t finalState;  // the access point's EnabledState afterwards
};

// A small disk image: the device that every start here could serve.
std::string usbStartImage()
{
    const fs::path image = platformtest::makeTempFolder("usbr-image") / "disk.img";
    platformtest::writeText(image, std::string(4096, '\0'));
    return image.string();
}

// Runs startusbr (or startbiosusbr) of `device` with `options` on a fresh
// desktop, which `arrange` may change first.
StartOutcome startOnDesktop(CCmdOption options, bool bios, const std::string& device = usbStartImage(),
                            const std::function<void(InMemoryClient&)>& arrange = {})
{
    auto client = usbStartDesktop();
    // Handlers have to be in place before the start sends its first request, and this is the last
    // point where the desktop is still owned here.
    if (arrange) arrange(*client);
    // Ownership moves into the context below, so this plain pointer is kept for the counts and the
    // final state. All reads through it come before context.reset().
    InMemoryClient* desktop = client.get();
    options.host = "127.0.0.1";
    CommandContext& context = CommandContext::instance();
    context.initialize(options, {bios ? "startbiosusbr" : "startusbr", device});
    context.connection = std::move(client);
    StartOutcome outcome{};
    {
        // The inner scope ends the cursor and the exec before the requests are counted and before
        // the context that owns their client is reset.
        auto cursor = pelk::CIM_USBRedirectionSAP::enumerate(desktop);
        CUSBRedirectionExec exec(*pelk::makeUSBRedirectionSAPHolder(pelk::getUSBRedirectionSAP(cursor)), 0);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        outcome.result = bios ? exec.startBiosUSBR(device) : exec.startUSBR(device);
        outcome.out = ::testing::internal::GetCapturedStdout();
        outcome.err = ::testing::internal::GetCapturedStderr();
    }
    outcome.stateChanges = desktop->countOf("RequestStateChange");
    outcome.powerChanges = desktop->countOf("RequestPowerStateChange");
    // The access point is enumerated anew, so the state comes from the desktop and not from the
    // object the start worked on. This reading adds nothing to the two counts, which are of other
    // operations.
    auto after = pelk::CIM_USBRedirectionSAP::enumerate(desktop);
    const auto holder = pelk::makeUSBRedirectionSAPHolder(pelk::getUSBRedirectionSAP(after));
    // A missing EnabledState becomes 0, which differs from the 3 the tests expect and so cannot
    // pass for a disabled access point.
    outcome.finalState = static_cast<std::uint16_t>(pelk::snapshotUSBRedirectionSAP(*holder).EnabledState.value_or(0));
    context.reset();
    return outcome;
}

TEST(USBRedirectionStartTest, CertificateIsSearchedWithoutAKeyFileAndEndsWithTheReasonBeforeAnythingIsEnabled)
{
    if (!platformtest::haveProgram("openssl")) {
        GTEST_SKIP() << "openssl is not installed";
    }
    const fs::path root = platformtest::makeTempFolder("usbr-cert");
    fs::create_directories(root / "config");
    fs::create_directories(root / "certs" / "store" / "My");
    const auto ca = platformtest::makeCa(root, "usbr-ca");
    platformtest::makeCertificate(root / "certs" / "store" / "My", "console", ca, {.serialHex = kUsbrTestSerial});
    // From here both the certificate store and CertAuthConfig.json are looked up under the
    // temporary root. The setting is shared by the whole process, so it has to be taken back at
    // the end of the test.
    platform::certstore::setInstallationRootForTesting(root);
    const std::string config = (root / "config" / "CertAuthConfig.json").string();
    struct Row {
        const char* name;
        // A given serial finds the certificate without any config file, as the first rows show.
        // Without one the search goes by the template names in the config file, and a missing file
        // or key is then an error that names its path.
        std::string serial{};
        const char* configText = nullptr;  // no config file
        bool verbose = false;
        std::string out{};
        std::string err{};
    };
    const Row rows[] = {
        {.name = "by serial", .serial = kUsbrTestSerial, .err = kCertificateUnusable},
        {.name = "by serial, verbose", .serial = kUsbrTestSerial, .verbose = true,
         .out = "USBR DASH Auth: using certificate (template=)\n", .err = kCertificateUnusable},
        {.name = "serial not in the store", .serial = "0BADBEEF", .err = kNoCertificate},
        {.name = "no template config", .err = "Error: Certificate auth config not found: " + config + "\n"},
        {.name = "config without template names", .configText = "{\"Other\": 1}",
         .err = "Error: Certificate auth config missing ADCSConsoleTemplateNames: " + config + "\n"},
        {.name = "no template name set", .configText = "{\"ADCSConsoleTemplateNames\": {\"Admin\": \"\"}}",
         .err = kNoCertificate},
        {.name = "template not in the store", .configText = "{\"ADCSConsoleTemplateNames\": {\"Admin\": \"A\"}}",
         .err = kNoCertificate},
    };
    for (const Row& row : rows) {
        // Removes what the row before may have written, so that a row without configText really
        // runs without the file. Removing a file that does not exist is no error.
        fs::remove(config);
        if (row.configText != nullptr) {
            platformtest::writeText(config, row.configText);
        }
        for (const bool bios : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (bios ? ", startbiosusbr" : ", startusbr"));
            CCmdOption options;
            options.authType = "cert";
            options.certStoreAuth = true;
            options.certSerial = row.serial;
            options.verbose = row.verbose;
            const StartOutcome outcome = startOnDesktop(options, bios);
            EXPECT_EQ(outcome.result, -1);
            EXPECT_EQ(outcome.err, row.err) << "the key file is not asked for";
            EXPECT_EQ(outcome.out, row.out);
            EXPECT_EQ(outcome.stateChanges, 0U) << "nothing switched on, nothing to undo";
        }
    }
    // The checks above are EXPECT ones, which do not leave the test, so a failed row still gets
    // here and later tests do not search the temporary root.
    platform::certstore::setInstallationRootForTesting({});
}

// Sets an environment variable for a scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        // The old value is copied into a string before setenv runs, because the pointer from
        // getenv may not survive a change of the variable.
        if (const char* old = std::getenv(name)) saved_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // A variable that was unset is removed again and not left as an empty string; the optional
        // keeps the two cases apart.
        if (saved_) {
            ::setenv(name_, saved_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, possibly in the middle of another scope.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    // Only the pointer is kept and the destructor reads it, so the name must outlive the object; a
    // string literal does.
    const char* name_;
    std::optional<std::string> saved_;
};

// The key file beside the test program's folder, where an installation keeps
// it. Other tests of that folder use it too, at the same time: made (whole)
// when missing, owner-only, and left as it is (its mode is the start failure
// table's: tests/integration).
fs::path usbStartKey()
{
    const fs::path key = getExecutableFolder().parent_path() / "certs" / "KVMSSHKey";
    if (!fs::exists(key)) {
        fs::create_directories(key.parent_path());
        // The text goes to a name of this process's own, such as KVMSSHKey.4711 for process 4711,
        // and is then renamed into place. Another test process therefore sees either no key or a
        // whole one, and if two make it at once, the later rename replaces the file with the same
        // text.
        const fs::path draft = key.string() + "." + std::to_string(::getpid());
        platformtest::writeText(draft, "not a key: the start ends before any tunnel\n");
        fs::rename(draft, key);
    }
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_write);
    return key;
}

// A HOME whose known-hosts file lists the desktop's key (the tunnel is never
// reached, so any key will do).
fs::path usbStartHome()
{
    const fs::path home = platformtest::makeTempFolder("usbr-home");
    fs::create_directories(home / ".ssh");
    platformtest::writeText(home / ".ssh" / "known_hosts", "[127.0.0.1]:2022 ssh-ed25519 AAAA\n");
    return home;
}

TEST(USBRedirectionStartTest, RelayWithoutALocalPortEndsTheStartAndSwitchesTheAccessPointOffAgain)
{
    usbStartKey();
    const ScopedEnv home("HOME", usbStartHome().string());
    CCmdOption options;
    options.relayHost = "127.0.0.1";
    // The port is free, so connecting to the relay fails and no local proxy port is ever assigned.
    options.relayPort = std::to_string(platformtest::freeLoopbackPort());  // nothing listens there
    const StartOutcome outcome = startOnDesktop(options, false);
    EXPECT_EQ(outcome.result, -1);
    EXPECT_NE(outcome.err.find("Error: Failed to initialize Vesk cloud routing for USB redirection: no local SOCKS5 "
                               "proxy port assigned within timeout.\n"),
              std::string::npos)
        << outcome.err;
    // A final state of 3 alone would prove little, since the access point also reads 3 when
    // nothing was changed. This line and the count below show that it had been switched on first.
    EXPECT_NE(outcome.out.find("USB Redirection enabled successfully"), std::string::npos) << outcome.out;
    EXPECT_GT(outcome.stateChanges, 0U);
    EXPECT_EQ(outcome.finalState, 3) << "switched on, then off again";
}

TEST(USBRedirectionStartTest, WhatTheSessionNeedsHereIsCheckedBeforeAnythingIsSwitchedOnOrRebooted)
{
    usbStartKey();
    const fs::path home = usbStartHome();
    const ScopedEnv homeVariable("HOME", home.string());
    const fs::path knownHosts = home / ".ssh" / "known_hosts";
    // Lies in the fresh temporary folder and is never created, so opening it is sure to fail.
    const fs::path missing = home / "no such disk.iso";
    struct Row {
        const char* name;
        std::function<void()> arrange;
        std::string message;
        // A row that names no device gets a readable image, so the one thing its arrange step
        // breaks is the only reason left for the start to fail.
        std::string device = usbStartImage();
    };
    const Row rows[] = {
        {.name = "no known-hosts file", .arrange = [&knownHosts] { fs::remove(knownHosts); },
         .message = "Error: host key of 127.0.0.1:2022 cannot be verified: no known-hosts file exists"},
        {.name = "known-hosts file writable by others",
         .arrange = [&knownHosts] { fs::permissions(knownHosts, fs::perms::others_write, fs::perm_options::add); },
         .message = "Error: known-hosts file " + knownHosts.string() + " is writable by group or others"},
        {.name = "device missing", .arrange = [] {}, .message = "Error: Could not open device: " + missing.string(),
         .device = missing.string()},
    };
    for (const Row& row : rows) {
        // Contents and mode are set anew for each row, before arrange: an earlier row may have
        // deleted the file or opened it to others. The second row, for example, turns mode 0600
        // into 0602.
        platformtest::writeText(knownHosts, "[127.0.0.1]:2022 ssh-ed25519 AAAA\n");
        fs::permissions(knownHosts, fs::perms::owner_read | fs::perms::owner_write);
        row.arrange();
        for (const bool bios : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (bios ? ", startbiosusbr" : ", startusbr"));
            const StartOutcome outcome = startOnDesktop(CCmdOption{}, bios, row.device);
            EXPECT_EQ(outcome.result, -1);
            EXPECT_NE(outcome.err.find(row.message), std::string::npos) << outcome.err;
            EXPECT_EQ(outcome.stateChanges, 0U) << "nothing switched on";
            EXPECT_EQ(outcome.powerChanges, 0U) << "nothing rebooted";
            EXPECT_EQ(outcome.finalState, 3);
        }
    }
}

// The BIOS start's reboot tries the next power action only after a refusal,
// and switches the access point off when none is taken. A power change whose
// reply is lost may have been made (the system may be restarting): nothing
// more is sent, neither another action nor the disable.
TEST(USBRedirectionStartTest, ALostRebootReplyEndsTheBiosStartWithNothingMoreSent)
{
    usbStartKey();
    const fs::path home = usbStartHome();
    const ScopedEnv homeVariable("HOME", home.string());
    const fs::path knownHosts = home / ".ssh" / "known_hosts";
    platformtest::writeText(knownHosts, "[127.0.0.1]:2022 ssh-ed25519 AAAA\n");
    // A known-hosts file that group or others can write is refused before anything is enabled.
    // Setting the mode here keeps the file creation mask from ending the start before it reaches
    // the reboot.
    fs::permissions(knownHosts, fs::perms::owner_read | fs::perms::owner_write);
    struct Row {
        const char* name;
        bool lost;
        std::size_t powerChanges;
        std::size_t stateChanges;
        const char* said;
    };
    // In the first row the one power change gets no answer, so the count stays at 1 and only the
    // enable's two state changes are made. In the second row each of three power actions is
    // answered with 2, and the disable follows.
    const Row rows[] = {
        {"reply lost", true, 1, 2,
         "Error: System reboot not confirmed: whether the system restarts is not known; the USB Redirection access "
         "point and the USB Redirection service are left enabled; see them with '-t usbredirection[0] show' and "
         "'raw ei CIM_USBRedirectionService'\nReason: Read failed (timeout or connection lost)\n"},
        {"every action refused", false, 3, 4,
         "Error: System reboot failed\nReason: Function returned with failure : "
         "CIM_PowerManagementService::RequestPowerStateChange : Unknown or Unspecified Error\n"
         "Attempting to disable USBR SAP...\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto arrange = [&row](InMemoryClient& client) {
            client.onMethod("CIM_PowerManagementService", "RequestPowerStateChange",
                            [&row](pelk::testing::FixtureInstance&, const pelk::CCIMArgument&, pelk::CCIMArgument*) {
                                if (row.lost) {
                                    // Throwing stands for a request that got no answer, while the
                                    // value returned below is an answer that says no. The start
                                    // must treat the two differently, so they must not be swapped
                                    // for one another.
                                    throw pelk::EConnectionFailed(
                                        pelk::CMPIStatus{300, "Read failed (timeout or connection lost)"});
                                }
                                pelk::CMPIData refused;
                                refused.type = pelk::CMPI_uint32;
                                refused.state = pelk::CMPI_goodValue;
                                refused.value.uint32 = 2;
                                return pelk::CCIMPropertyValue(refused, false);
                            });
        };
        const StartOutcome outcome = startOnDesktop(CCmdOption{}, true, usbStartImage(), arrange);
        EXPECT_EQ(outcome.result, -1);
        EXPECT_NE(outcome.err.find(row.said), std::string::npos) << outcome.err;
        EXPECT_EQ(outcome.powerChanges, row.powerChanges);
        EXPECT_EQ(outcome.stateChanges, row.stateChanges) << "the enable's two, and the disable's two after a refusal";
    }
}

// The help of the one word, as the help command prints it.
std::string wordHelp(const std::string& word)
{
    std::ifstream file(std::string(VANTREL_SOURCE_DIR) + "/tests/unit/help/golden/usbredirection-" + word + ".txt");
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(USBRedirectionStartTest, WrongWordCountPrintsTheErrorAndThatWordsHelp)
{
    struct Row {
        std::vector<std::string> words;
        const char* error;
    };
    // The command word itself is not counted: one word means no argument and three words mean two,
    // and both differ from the one that is required.
    const Row table[] = {
        {.words = {"startusbr"}, .error = "Error: startusbr requires exactly 1 argument (device path)"},
        {.words = {"startusbr", "/dev/a", "/dev/b"}, .error = "Error: startusbr requires exactly 1 argument (device path)"},
        {.words = {"startbiosusbr"}, .error = "Error: startbiosusbr requires exactly 1 argument (device path)"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.words.size() == 1 ? row.words[0] : row.words[0] + " with two paths");
        auto client = usbStartDesktop();
        InMemoryClient* desktop = client.get();
        CommandContext& context = CommandContext::instance();
        context.initialize(CCmdOption{}, row.words);
        context.connection = std::move(client);
        auto cursor = pelk::CIM_USBRedirectionSAP::enumerate(desktop);
        // The target is given no words here; it takes them from the context, which therefore has
        // to be initialized before executeThis runs.
        CUSBRedirectionJsonIo target(pelk::makeUSBRedirectionSAPHolder(pelk::getUSBRedirectionSAP(cursor)), 0);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int result = target.executeThis();
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(result, -1);
        // The error may be on either stream, so both are searched, but the help has to be on
        // standard output.
        EXPECT_NE((out + err).find(row.error), std::string::npos) << out << err;
        EXPECT_NE(out.find(wordHelp(row.words[0])), std::string::npos) << out;
        EXPECT_EQ(desktop->countOf("RequestStateChange"), 0U);
        context.reset();
    }
}

}  // namespace
}  // namespace vantrel
