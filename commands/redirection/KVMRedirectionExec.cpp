// The text-mode KVM commands.
#include "commands/redirection/KVMRedirectionExec.h"

#include "cim/core/StartScope.h"
#include "cim/profiles/KVMModes.h"
#include "cim/profiles/KVMSessionStart.h"
#include "cim/profiles/KVMViewerChoice.h"
#include "commands/FailureReport.h"
#include "core/CommandContext.h"
#include "core/InstallationPaths.h"
#include "core/TargetVocabulary.h"
#include "help/Help.h"
#include "platform/Interruption.h"
#include "platform/UndoGuard.h"
#include "wsman/ClientLogStreams.h"

#include <filesystem>
#include <iostream>
#include <stdexcept>

namespace vantrel {

namespace {

// A job wait's notice goes through `sink` while the start runs; the sink
// before it is put back after.
class JobWaitNoticeSink {
public:
    // The exchange hands back the sink it replaces, so previous_ holds exactly what the destructor
    // must put back.
    explicit JobWaitNoticeSink(pelk::LogSink sink) : previous_(pelk::jobWaitLogSink.exchange(sink)) {}
    ~JobWaitNoticeSink() { pelk::jobWaitLogSink = previous_; }
    // A copy would put the earlier sink back a second time, perhaps while the first object's start
    // is still running.
    JobWaitNoticeSink(const JobWaitNoticeSink&) = delete;
    JobWaitNoticeSink& operator=(const JobWaitNoticeSink&) = delete;

private:
    pelk::LogSink previous_;
};

// Throws instead of handing out a context that was never initialized. The methods here fetch the
// context anew through this function rather than keep a reference to it.
CommandContext& kvmExecContext()
{
    CommandContext& context = CommandContext::instance();
    if (!context.initialized) {
        throw std::runtime_error("CommandContext is not initialized. Call initialize() first.");
    }
    return context;
}

bool kvmWinRESupported() { return pelk::isWinREKVMSupported(&kvmExecContext().getConnection()); }

// The target index counts from 1, so 0 and anything past the list are refused before the
// subtraction. With two targets, index 2 reads targets[1] and index 3 gives kInvalidInstanceIndex.
// startKvm rejects a negative result.
std::int32_t kvmExecInstance(CommandContext& context)
{
    const CCmdOption& options = context.getOptions();
    const std::uint64_t index = context.getTargetIndex();
    if (index == 0 || index > options.targets.size()) return kInvalidInstanceIndex;
    return parseInstanceIndex(options.targets[index - 1]);
}

bool kvmPathExists(const std::string& path)
{
    // The error_code overload keeps a file system failure from throwing; such a path counts as
    // missing.
    std::error_code error;
    return std::filesystem::exists(path, error) && !error;
}

// Only the two consent answers have their own text. The 0xFFFFFFFF that startSession sets
// beforehand matches neither, so a start that fails without storing an answer gets the general
// message.
void printKvmConsentFailure(std::uint32_t consent)
{
    if (consent == 32770) {
        std::cerr << "KVM Redirection failed. User consent rejection by user\n";
    } else if (consent == 32771) {
        std::cerr << "KVM Redirection failed. User consent not provided by user\n";
    } else {
        std::cerr << "KVM Redirection failed\n";
    }
}

}  // namespace

CKVMRedirectionExec::CKVMRedirectionExec(const pelk::KVMRedirectionHandle& handle) : kvmHandle_(handle) {}

// Dispatches on the first word alone, compared with its case as typed. 0 means success; a start
// word can also return the viewer's own nonzero result.
int CKVMRedirectionExec::run()
{
    CommandContext& context = kvmExecContext();
    if (context.words.empty()) {
        printKVMRedirectionHelp({}, 0);
        return -1;
    }
    const std::string word = context.words.front();
    if (word == "enable") return enable();
    if (word == "disable") return disable();
    // Both recovery words share this test, so neither reaches the access point on a platform
    // without the mode.
    if (word == "enablewinrekvm" || word == "stopwinrekvm") {
        if (!kvmWinRESupported()) {
            std::cerr << "Error: " << word << " - Windows Recovery KVM is not supported on the platform\n";
            return -1;
        }
        return word == "enablewinrekvm" ? enableWinRE() : stopWinRE();
    }
    if (word == "connect" || word == "startkvm" || word == "startoskvm" || word == "startwinrekvm") {
        const int result = startKvm(word);
        // Comes after any error lines of the start, on standard output even for a failure. There
        // is no line end, hence the flush.
        std::cout << "KVM " << word << (result == 0 ? " command successful" : " command failed") << std::flush;
        return result;
    }
    std::cerr << "Error: Invalid command '" << word << "'\n";
    return -1;
}

// Turns the word into the flags startSession works with: "connect" sets connectOnly, "startkvm"
// sets boot, "startwinrekvm" sets boot and winRE, and "startoskvm" leaves all three false. The
// instance and the recovery support are settled first, so a refusal here comes before any session
// work.
int CKVMRedirectionExec::startKvm(const std::string& word)
{
    CommandContext& context = kvmExecContext();
    const std::int32_t instance = kvmExecInstance(context);
    if (instance < 0) {
        std::cerr << "Error: Invalid instance number" << std::flush;
        return -1;
    }
    const bool connectOnly = word == "connect";
    bool boot = word == "startkvm";
    bool winRE = false;
    if (word == "startwinrekvm") {
        std::cout << "Checking OS recovery support\n";
        bool supported = false;
        try {
            supported = kvmWinRESupported();
        } catch (const std::exception& error) {
            // The modes could not be read: the start fails with that read's reason.
            std::cerr << "KVM Redirection failed" << std::endl;
            printReasonLine(std::cerr, error);
            return -1;
        }
        if (!supported) {
            std::cerr << "Error: startwinrekvm - Windows Recovery KVM is not supported on the platform\n";
            return -1;
        }
        boot = true;
        winRE = true;
    }
    const CCmdOption& options = context.getOptions();
    // Has to be settled before startSession: beginViewerCheck and prepareViewer both read relay_
    // to build the viewer's check and its arguments.
    if (!options.relayHost.empty()) {
        relay_ = {true, options.relayHost, options.relayPort, options.relayCertFile, options.relayKeyFile,
                  options.relayCaFile};
    } else {
        relay_.relayed = false;
    }
    return startSession(instance, connectOnly, boot, winRE, word);
}

// Works in a fixed order: find the kind, check the viewer, start the redirection unless
// connectOnly, run the viewer. Returns 0 only when the viewer run gave 0; exceptions from inside
// the try become messages and -1. `word` serves only to choose the wording of that message.
int CKVMRedirectionExec::startSession(std::int32_t instance, bool connectOnly, bool boot, bool winRE,
                                      const std::string& word)
{
    pelk::IClient& connection = kvmExecContext().getConnection();
    pelk::kvmLogSink = textKvmLogSink;
    // Needs a name: an unnamed temporary would put the earlier sink back at the end of this
    // statement, before the start had run.
    const JobWaitNoticeSink notices(textKvmJobWaitSink);
    const pelk::StartScope scope;
    try {
        // Begun before the kind is known. Kind 1 turns out not to need it, and
        // prepareViewerForKvmKind then drops it.
        std::unique_ptr<LumikonCheckRun> begun = beginViewerCheck(connection);
        kvmKind_ = pelk::detectKVMKind(&connection, verbose(), instance);
        if (kvmKind_ == 0 || kvmKind_ == 4 || kvmKind_ == 5) {
            std::cerr << "KVM Redirection is not supported for this configuration" << std::endl;
            return -1;
        }
        // The viewer and what it needs here are checked before the access
        // point is enabled: a start that cannot open a session changes nothing.
        const pelk::KVMViewerTarget viewer = pelk::viewerForKVMKind(&connection, kvmKind_);
        // An empty string means no objection; any other text is the message to show.
        if (const std::string refusal = kvmHostRefusal(kvmKind_, viewer.HostName, false); !refusal.empty()) {
            std::cerr << std::endl << refusal << std::endl;
            return -1;
        }
        // Filled now but run only after the redirection has started, so the launch uses the same
        // program and arguments that were checked.
        KVMLaunchPlan plan;
        if (prepareViewerForKvmKind({viewer.HostName, viewer.Port, viewer.ExecutableName}, plan, std::move(begun)) !=
            0) {
            return -1;
        }
        // "connect" skips this step and asks for no consent; it only opens the viewer.
        if (!connectOnly) {
            std::uint32_t consent = 0xFFFFFFFFU;
            if (!pelk::startKVMRedirectionOfKind(&connection, instance, kvmKind_, boot, verbose(), consent,
                                                  winRE)) {
                printKvmConsentFailure(consent);
                return -1;
            }
        }
        // Set up before the viewer runs, so a nonzero viewer result or an exception leaves this
        // scope with the undo still armed. A start that failed above has returned before the guard
        // exists.
        platform::UndoGuard started(kvmStartUndo(connection, instance, connectOnly, verbose()));
        const int result = runKvmLaunchPlan(plan, textKvmLaunchOutput(verbose()));
        if (result == 0) {
            // After a signal nothing says success.
            platform::throwIfInterrupted();
            // Must stay after the interruption test: dismissed earlier, the guard would no longer
            // undo the start when that test throws.
            started.dismiss();
        }
        return result;
    } catch (const std::exception& error) {
        // Unwinding has already destroyed `started`, so whatever its undo prints appears ahead of
        // these lines.
        std::cerr << (word == "connect" ? "KVM Redirection connect failed" : "KVM Redirection failed") << std::endl;
        printReasonLine(std::cerr, error);
        if (verbose()) std::cerr << "Error: " << error.what() << std::endl;
        return -1;
    }
}

// Certificate mode gets null because prepareViewerForKvmKind refuses the Lumikon kinds there and
// the check would go unused. Program, key, relay settings and the final false are the same as in
// prepareViewer; keep the two in step.
std::unique_ptr<LumikonCheckRun> CKVMRedirectionExec::beginViewerCheck(pelk::IClient& connection)
{
    if (kvmExecContext().getOptions().certStoreAuth) return nullptr;
    return beginLumikonCheck(kvmViewerPathFromRegistry(), getCertificatePath("KVMSSHKey"), connection.getHostName(),
                             relay_, false);
}

// Relies on kvmKind_, which startSession sets. Kinds 2, 3 and 6 use Lumikon and kind 1 uses Norvex
// KVM Connect. A call made before detection finds the initial 0 and ends at the unsupported
// message.
int CKVMRedirectionExec::prepareViewerForKvmKind(const KVMLaunchTarget& target, KVMLaunchPlan& plan,
                                                 std::unique_ptr<LumikonCheckRun> begun)
{
    if (kvmKind_ == 2 || kvmKind_ == 3 || kvmKind_ == 6) {
        if (kvmExecContext().getOptions().certStoreAuth) {
            std::cerr << kKvmCertificateAuthUnavailable << std::endl;
            return -1;
        }
        const std::string key = findKvmSshKeyFile();
        // An empty key has already been reported by findKvmSshKeyFile, so nothing more is printed.
        return key.empty() ? -1 : prepareViewer(key, target, plan, std::move(begun));
    }
    if (kvmKind_ == 1) return prepareConnect(target, plan);
    std::cerr << "KVM Redirection failed. Unsupported KVM type" << std::endl;
    return -1;
}

// An empty result is the failure sign. Whether a file exists at a path that is not empty is not
// tested here.
std::string CKVMRedirectionExec::findKvmSshKeyFile()
{
    const std::string path = getCertificatePath("KVMSSHKey");
    if (path.empty()) {
        std::cerr << std::endl << "Unable to open KVM SSH Private Key " << path << std::endl;
    } else if (verbose()) {
        std::cout << std::endl << "Keypath: " << path << std::endl;
    }
    return path;
}

// Assigns `plan` only after every check has passed, so a failure leaves the caller's plan as it
// was.
int CKVMRedirectionExec::prepareViewer(const std::string& keyFile, const KVMLaunchTarget& target,
                                       KVMLaunchPlan& plan, std::unique_ptr<LumikonCheckRun> begun)
{
    const std::string program = kvmViewerPathFromRegistry();
    if (program.empty()) {
        std::cerr << std::endl << "Viewer not found!" << std::endl;
        return -1;
    }
    if (!kvmPathExists(program)) {
        std::cerr << std::endl << "Error: KVM Viewer binary not found at path: " << program << std::endl;
        return -1;
    }
    std::vector<std::string> words = lumikonArguments(keyFile, target.hostName, relay_, false);
    if (!checkLumikonPrerequisites(program, words, keyFile, target.hostName, textKvmLaunchOutput(verbose()),
                                   std::move(begun))) {
        return -1;
    }
    // The words are moved only now because the prerequisite check still needed them. The leading
    // false stands for Lumikon; prepareConnect passes true.
    plan = {false, program, std::move(words), target.hostName};
    return 0;
}

// Takes no key and no relay settings. An empty program path needs no test of its own, since it
// fails the existence check.
int CKVMRedirectionExec::prepareConnect(const KVMLaunchTarget& target, KVMLaunchPlan& plan)
{
    const std::string program = kvmConnectPath();
    if (!kvmPathExists(program)) {
        std::cerr << std::endl << "Error: Norvex KVM Connect binary not found at path: " << program << std::endl;
        return -1;
    }
    const std::string refusal = kvmProgramRunRefusal("Norvex KVM Connect", program);
    if (!refusal.empty()) {
        std::cerr << std::endl << refusal << std::endl;
        return -1;
    }
    plan = {true, program, kvmConnectArguments(target.hostName, false), target.hostName};
    return 0;
}

// Called inside the try of each state change and ahead of the change itself. If reading the
// protocol throws in verbose mode, the change is not attempted and is reported as failed.
void CKVMRedirectionExec::printProtocol()
{
    if (verbose()) std::cout << "Protocol = " << kvmHandle_->getKVMProtocol() << "\n";
}

// Changes only the access point: no viewer is checked and no undo is armed, so the new state stays
// after the command. The failure and its reason go to standard output, the full verbose text to
// standard error.
int CKVMRedirectionExec::enable()
{
    try {
        printProtocol();
        kvmHandle_->activate();
        std::cout << "KVM SAP enabled successfully" << std::flush;
        return 0;
    } catch (const std::exception& error) {
        std::cout << "Error: Enabling KVM SAP\n";
        printReasonLine(std::cout, error);
        if (verbose()) std::cerr << error.what() << std::flush;
        return -1;
    }
}

int CKVMRedirectionExec::disable()
{
    try {
        printProtocol();
        kvmHandle_->disable();
        std::cout << "KVM SAP disabled successfully" << std::flush;
        return 0;
    } catch (const std::exception& error) {
        std::cout << "Error: Disabling KVM SAP\n";
        printReasonLine(std::cout, error);
        if (verbose()) std::cerr << "Error: " << error.what() << "\n";
        return -1;
    }
}

// Does not test for recovery support itself; run() does so before calling. Unlike the other three
// changes, it reports its failure on standard error.
int CKVMRedirectionExec::enableWinRE()
{
    try {
        printProtocol();
        kvmHandle_->activateWinRE();
        std::cout << "KVM SAP enabled to enter Safeboot successfully\n";
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "Error: Enabling KVM SAP for WinRE\n";
        printReasonLine(std::cerr, error);
        if (verbose()) std::cerr << "Error: " << error.what() << "\n";
        return -1;
    }
}

// Ends the recovery mode through its own call, not through the one disable() uses. As with
// enableWinRE, the support test lies in run().
int CKVMRedirectionExec::stopWinRE()
{
    try {
        printProtocol();
        kvmHandle_->disableWinREKVM();
        std::cout << "KVM SAP disable winRE kvm successfully" << std::flush;
        return 0;
    } catch (const std::exception& error) {
        std::cout << "Error: Disabling KVM SAP failed for WinRE\n";
        printReasonLine(std::cout, error);
        if (verbose()) std::cerr << "Error: " << error.what() << "\n";
        return -1;
    }
}

}  // namespace vantrel
