// Finding, starting and waiting for the KVM viewers.
#include "commands/redirection/KVMViewerLaunch.h"

#include "cim/profiles/KVMSessionStart.h"
#include "commands/redirection/ManagedSystemValue.h"
#include "core/InstallationPaths.h"
#include "core/Logger.h"
#include "platform/Registry.h"
#include "platform/SecretFileTrust.h"
#include "platform/Interruption.h"
#include "redirection/ChildProcess.h"
#include "redirection/CommandLine.h"
#include "redirection/KnownHosts.h"
#include "redirection/LumikonCommandLine.h"
#include "wsman/ClientLogStreams.h"

#include <atomic>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <utility>

namespace vantrel {

namespace {

namespace fs = std::filesystem;

// The viewer's exit codes (viewer/README.md).
constexpr std::uint32_t kLumikonNoDisplay = 1;
constexpr std::uint32_t kLumikonKeyMissing = 2;
constexpr std::uint32_t kLumikonBadArguments = 3;
constexpr std::uint32_t kLumikonConnectionFailed = 4;
constexpr std::uint32_t kLumikonNoCertificateAuth = 5;
constexpr std::uint32_t kLumikonClosedBeforeSession = 6;
// The viewer's tunnel goes to SSH's own port of the managed system (no port
// word is passed), also through the relay, which reaches that port.
constexpr std::uint16_t kLumikonSshPort = 22;
constexpr std::size_t kKvmLogTextLimit = 1023;
// The JSON form hands the legacy viewer its host in one word with the option.
constexpr std::string_view kKvmConnectJoinedHost = "-h ";

// Whether standard error holds a progress line that no line end has closed yet.
std::atomic<bool> kvmProgressLineOpen{false};

void closeKvmProgressLine()
{
    if (kvmProgressLineOpen.exchange(false)) std::cerr << std::endl;
}

// The JSON sink's error lines not yet taken; the start sequence runs on the
// command's own thread, and each batch entry has its own.
thread_local std::string jsonKvmErrors;

std::string kvmSinkText(const char* text)
{
    std::string copy = text != nullptr ? text : "";
    if (!copy.empty() && copy.back() == '\n') copy.pop_back();
    return copy;
}

class TextKvmLaunchOutput : public KVMLaunchOutput {
public:
    explicit TextKvmLaunchOutput(bool verbose) : verbose_(verbose) {}
    void info(const std::string& text) override { std::cout << text << std::endl; }
    void error(const std::string& text) override { std::cerr << std::endl << text << std::endl; }
    void warning(const std::string& text) override { std::cerr << std::endl << text << std::endl; }
    void detail(const std::string& text) override
    {
        if (verbose_) std::cout << text << std::endl;
    }

private:
    bool verbose_;
};

class JsonKvmLaunchOutput : public KVMLaunchOutput {
public:
    explicit JsonKvmLaunchOutput(bool verbose) : verbose_(verbose) {}
    void info(const std::string& text) override { CLogger::instance().info(text); }
    void error(const std::string& text) override { CLogger::instance().error(text); }
    void warning(const std::string& text) override { CLogger::instance().error(text); }
    void detail(const std::string& text) override
    {
        if (verbose_) CLogger::instance().info(text);
    }

private:
    bool verbose_;
};

std::string readKvmViewerInstallationPath(const std::string& subKey)
{
    auto key = platform::RegistryKey::openLocalMachine(subKey);
    if (!key) return {};
    std::string buffer(256, '\0');
    std::size_t size = buffer.size();
    unsigned status = key->queryValue("InstallationPath", buffer.data(), size);
    if (status == platform::kErrorMoreData) {
        buffer.resize(size);
        status = key->queryValue("InstallationPath", buffer.data(), size);
    }
    if (status != platform::kErrorSuccess || size == 0) return {};
    buffer.resize(size - 1);
    return buffer;
}

// The program and its words as one list, shown before the start.
std::vector<std::string> kvmCommandLine(const std::string& program, std::vector<std::string> words)
{
    words.insert(words.begin(), program);
    return words;
}

// The process id, or -1 when the program could not be started (said, with
// the reason).
std::int32_t startKvmProgram(ChildProcess& child, KVMLaunchOutput& output)
{
    output.detail("Command: " + joinCommandLine(child.arguments));
    const std::string program = child.arguments.front();
    // A start stopped by a signal opens no viewer after it.
    platform::throwIfInterrupted();
    const std::int32_t pid = launchProcess(child);
    if (pid == -1) {
        output.error("Error: " + program + " could not be started: " + launchFailureText(child));
        return -1;
    }
    output.detail("waiting for pid " + std::to_string(pid));
    return pid;
}

}  // namespace

std::function<void()> kvmStartUndo(pelk::IClient& connection, std::int32_t instance, bool connectOnly, bool verbose)
{
    if (connectOnly) return nullptr;
    return [&connection, instance, verbose] { pelk::disableKVMSAP(&connection, verbose, instance); };
}

KVMLaunchOutput& textKvmLaunchOutput(bool verbose)
{
    static TextKvmLaunchOutput quiet(false);
    static TextKvmLaunchOutput loud(true);
    return verbose ? static_cast<KVMLaunchOutput&>(loud) : quiet;
}

KVMLaunchOutput& jsonKvmLaunchOutput(bool verbose)
{
    static JsonKvmLaunchOutput quiet(false);
    static JsonKvmLaunchOutput loud(true);
    return verbose ? static_cast<KVMLaunchOutput&>(loud) : quiet;
}

void textKvmLogSink(unsigned char level, const char* text)
{
    if (level == 3) {
        // Progress keeps its own line ends: a step's line is ended on the
        // stream that carries the step.
        const std::string piece = text != nullptr ? text : "";
        std::cerr << piece << std::flush;
        if (!piece.empty()) kvmProgressLineOpen = piece.back() != '\n';
        return;
    }
    // A line of its own, not the end of an open step's line.
    closeKvmProgressLine();
    const std::string line = kvmSinkText(text);
    if (level == 2) {
        std::cout << line << "\n";
    } else if (line.rfind("Reason: ", 0) == 0) {
        // Why the error above it happened, on a line of its own as everywhere.
        std::cerr << line << "\n";
    } else {
        std::cerr << "Error: " << line << "\n";
    }
}

void textKvmJobWaitSink(unsigned char level, const char* text)
{
    closeKvmProgressLine();
    pelk::jobWaitNoticeSink(level, text);
}

void jsonKvmLogSink(unsigned char level, const char* text)
{
    std::string line = kvmSinkText(text);
    if (line.size() > kKvmLogTextLimit) line.resize(kKvmLogTextLimit);
    if (level == 2 || level == 3) {
        CLogger::instance().write("INFO:  " + line);
    } else {
        CLogger::instance().error(line);
        if (!jsonKvmErrors.empty()) jsonKvmErrors += '\n';
        jsonKvmErrors += line;
    }
}

std::string takeJsonKvmErrors() { return std::exchange(jsonKvmErrors, std::string()); }

std::string kvmViewerPathFromRegistry()
{
    std::string folder = readKvmViewerInstallationPath("SOFTWARE\\WOW6432Node\\Norvex\\KVM Viewer");
    if (folder.empty()) folder = readKvmViewerInstallationPath("SOFTWARE\\Norvex\\KVM Viewer");
    if (folder.empty()) return {};
    // The installation path names the folder above "bin", with or without a
    // final separator: joined as a path either way.
    return (fs::path(folder) / "bin" / "Lumikon").string();
}

std::string kvmConnectPath() { return (getExecutableFolder() / "NorvexKVMConnect").string(); }

std::vector<std::string> lumikonArguments(const std::string& keyFile, const std::string& host,
                                          const KVMRelaySettings& relay, bool jsonOrder)
{
    std::vector<std::string> words;
    if (keyFile.empty()) {
        words = {"-u", "kvm", "-h", host, "-kcert", "-certauthconfig", getCertAuthConfigPath()};
    } else if (jsonOrder) {
        words = {"-h", host, "-u", "kvm", "-i", keyFile};
    } else {
        words = {"-i", keyFile, "-u", "kvm", "-h", host};
    }
    if (relay.relayed) {
        words.insert(words.end(), {"-r", relay.server, "-rp", relay.port, "-rc", relay.certFile, "-rk",
                                   relay.keyFile, "-rca", relay.caFile});
    }
    return words;
}

std::vector<std::string> kvmConnectArguments(const std::string& host, bool jsonForm)
{
    if (jsonForm) return {std::string(kKvmConnectJoinedHost) + host};
    return {"-h", host};
}

std::string kvmHostRefusal(std::int32_t kind, const std::string& host, bool jsonForm)
{
    constexpr std::int32_t kLegacyViewerKind = 1;
    if (kind != kLegacyViewerKind) return {};
    return managedSystemHostRefusal(kKvmHostAddress, host, jsonForm ? kKvmConnectJoinedHost.size() : 0);
}

namespace {

// What the start says when the viewer ended with `code` (not 0 or 2).
std::string lumikonExitText(std::uint32_t code, const std::string& host)
{
    switch (code) {
    case kLumikonNoDisplay:
        return "Error: The KVM viewer found no display to show its window on (set DISPLAY or WAYLAND_DISPLAY)";
    case kLumikonBadArguments:
        return "Error: The KVM viewer refused its command line (missing or invalid arguments)";
    case kLumikonConnectionFailed:
        return "Error: The KVM viewer could not connect to " + host +
               " (the SSH tunnel or the KVM server failed; the viewer's log says why)";
    case kLumikonNoCertificateAuth:
        return "Error: Certificate authentication of the KVM viewer is not available in this build";
    case kLumikonClosedBeforeSession:
        return "Error: The KVM viewer was closed before its session with " + host +
               " began; no KVM session was opened";
    default:
        return "Error: The KVM viewer ended with exit code " + std::to_string(code) +
               "; the KVM session failed";
    }
}

}  // namespace

int runLumikon(const std::string& program, std::vector<std::string> words, const std::string& host,
               KVMLaunchOutput& output)
{
    ChildProcess child{kvmCommandLine(program, std::move(words))};
    // Lumikon removes what it handed its own outside viewer and ends that
    // viewer when it is ended: a SIGKILL would leave both.
    child.endingSignal = SIGTERM;
    const std::int32_t pid = startKvmProgram(child, output);
    if (pid == -1) return -1;
    const std::uint32_t code = waitProcess(child);
    if (code == 0) return 0;
    output.detail("process " + std::to_string(pid) + " exited with code " + std::to_string(code));
    if (code == kLumikonKeyMissing) {
        output.info("KVM SSHkey not found in the path provided");
    } else {
        output.error(lumikonExitText(code, host));
    }
    return -1;
}

int runKvmConnect(const std::string& program, std::vector<std::string> words, KVMLaunchOutput& output)
{
    ChildProcess child{kvmCommandLine(program, std::move(words))};
    const std::int32_t pid = startKvmProgram(child, output);
    if (pid == -1) return -1;
    const std::uint32_t code = waitProcess(child);
    output.detail("process " + std::to_string(pid) + " exited with code " + std::to_string(code));
    return 0;
}

namespace {

// False, said, when another user may change the key file (or owns it).
bool keyFileUsable(const std::string& keyFile, KVMLaunchOutput& output)
{
    const platform::SecretFileTrust trust = platform::judgeSecretFile(keyFile);
    if (trust.verdict == platform::SecretFileTrust::Verdict::Refused) {
        output.error("Error: " + trust.reason);
        return false;
    }
    if (trust.verdict == platform::SecretFileTrust::Verdict::ReadableByOthers) {
        output.warning("Warning: " + trust.reason);
    }
    return true;
}

// The known-hosts files as the viewer reads them: its user's and those of
// its own installation (the program's link resolved, as the viewer finds its
// folder).
std::string viewerKnownHostsRefusal(const std::string& program, const std::string& host)
{
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(program, error);
    const fs::path folder = (error ? fs::path(program) : resolved).parent_path();
    return knownHostsFilesRefusal(host, kLumikonSshPort, knownHostsFilesOf(folder));
}

}  // namespace

namespace {

std::string unrunnableText(const std::string& name, const std::string& program, const std::string& reason)
{
    return "Error: " + name + " binary at path: " + program + " cannot be run: " + reason;
}

// A cheap look before the check run: a value the viewer's rules refuse needs
// no start of the viewer to be found.
bool lumikonWordsTaken(const std::vector<std::string>& words, KVMLaunchOutput& output)
{
    const std::string refusal = lumikonWordsRefusal(words);
    if (refusal.empty()) return true;
    output.error("Error: The KVM viewer would refuse its command line: " + refusal);
    return false;
}

// The viewer's own answer, had by starting it with the start's words (or
// from the run begun with them earlier).
bool lumikonCheckPassed(const std::string& program, const std::vector<std::string>& words,
                        std::unique_ptr<LumikonCheckRun> begun, KVMLaunchOutput& output)
{
    if (!begun || begun->program() != program || begun->words() != words) {
        begun = std::make_unique<LumikonCheckRun>(program, words);
    }
    const LumikonCheckVerdict verdict = begun->verdict();
    switch (verdict.kind) {
    case LumikonCheckVerdict::Kind::Ready:
        return true;
    case LumikonCheckVerdict::Kind::NotStarted:
        output.error(unrunnableText("KVM Viewer", program, verdict.reason));
        return false;
    case LumikonCheckVerdict::Kind::Refused:
    case LumikonCheckVerdict::Kind::NoAnswer:
        output.error("Error: The KVM viewer cannot start here: " + verdict.reason);
        return false;
    }
    return false;
}

}  // namespace

std::string kvmProgramRunRefusal(const std::string& name, const std::string& program)
{
    const std::string reason = programRunRefusal(program);
    return reason.empty() ? std::string() : unrunnableText(name, program, reason);
}

bool checkLumikonPrerequisites(const std::string& program, const std::vector<std::string>& words,
                               const std::string& keyFile, const std::string& host, KVMLaunchOutput& output,
                               std::unique_ptr<LumikonCheckRun> begun)
{
    if (!keyFile.empty() && !keyFileUsable(keyFile, output)) return false;
    if (const std::string refusal = viewerKnownHostsRefusal(program, host); !refusal.empty()) {
        output.error("Error: " + refusal);
        return false;
    }
    return lumikonWordsTaken(words, output) && lumikonCheckPassed(program, words, std::move(begun), output);
}

std::unique_ptr<LumikonCheckRun> beginLumikonCheck(const std::string& program, const std::string& keyFile,
                                                   const std::string& host, const KVMRelaySettings& relay,
                                                   bool jsonOrder)
{
    if (program.empty() || keyFile.empty() || !fileExists(program)) return nullptr;
    return std::make_unique<LumikonCheckRun>(program, lumikonArguments(keyFile, host, relay, jsonOrder));
}

int runKvmLaunchPlan(const KVMLaunchPlan& plan, KVMLaunchOutput& output)
{
    if (plan.legacy) return runKvmConnect(plan.program, plan.words, output);
    return runLumikon(plan.program, plan.words, plan.host, output);
}

}  // namespace vantrel
