// The USB redirection session of the usbredirection target.
#include "cim/core/StartScope.h"
#include "commands/redirection/USBRedirectionExec.h"
#include "commands/redirection/EnableFailure.h"

#include "cim/core/ChangeWords.h"
#include "cim/core/MethodCalls.h"
#include "cim/services/FolderRedirection.h"
#include "cim/services/USBRedirectionWaits.h"
#include "commands/FailureReport.h"
#include "commands/redirection/FolderImageServing.h"
#include "commands/redirection/TextRedirectionSteps.h"
#include "commands/redirection/UsbrCertificate.h"
#include "commands/redirection/UsbrRelayRoute.h"
#include "core/CommandContext.h"
#include "core/InstallationPaths.h"
#include "core/OutputResult.h"
#include "platform/Clock.h"
#include "platform/Interruption.h"
#include "platform/SecretFileTrust.h"
#include "platform/SharedStreams.h"
#include "platform/UndoGuard.h"
#include "redirection/KnownHosts.h"
#include "redirection/USBRedirectionRegistry.h"
#include "redirection/UsbServingTexts.h"
#include "wsman/ClientLogStreams.h"
#include "wsman/PelkError.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <iostream>

#include <unistd.h>

namespace vantrel {

namespace {

constexpr std::uint16_t kUsbRedirectionPort = 2022;
constexpr std::uint16_t kUsbStateDisabled = 3;

std::string usbrExecTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) {
        return "unknown time";
    }
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

bool jsonModeOf(const CCmdOption& options) { return options.jsonMode || options.agentMode; }

// Said after the store search, so that -a cert shows which certificate it
// would use; the session cannot go on with it.
constexpr const char* kCertificateAuthUnavailable =
    "Error: USB redirection cannot authenticate with a certificate: X.509 SSH authentication is not available on "
    "Linux.\n";

// A console text as one answer's message: the line ends around it belong to the console.
std::string withoutOuterLineEnds(const std::string& text)
{
    const std::size_t first = text.find_first_not_of('\n');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of('\n') - first + 1);
}

constexpr const char* kUsbAccessPoint = "CIM_USBRedirectionSAP";

// A disable of the start's undo, begun at `mark`, that failed: what it
// leaves, and why. The access point's refused disable is said in the
// warning the start has always given; what the account has to say besides
// (another element, another outcome, a service left enabled) follows it.
UsbUndoFailure reportUsbDisableFailure(const std::exception& error, std::int32_t instance, std::size_t mark)
{
    const pelk::FailedUndo failed =
        pelk::failedUndoSince(pelk::ChangeAccount::current(), mark, error, kUsbAccessPoint, instance);
    const bool accessPointRefused = !failed.notKnown && failed.element == kUsbAccessPoint;
    if (accessPointRefused) {
        std::cerr << "Warning: Failed to disable USBR SAP. You may need to disable it manually.\n";
    }
    if (!accessPointRefused || failed.othersLeftOn) {
        std::cerr << failed.words << "\n";
    }
    printReasonLine(std::cerr, error);
    return {failed.words, reasonOf(error)};
}

// The undo of the start's enable, after a signal too; a failure is said with
// its reason and what it leaves, and returned.
std::optional<UsbUndoFailure> disableAfterStart(const pelk::USBRedirectionSAPHolder& holder, std::int32_t instance)
{
    const platform::InterruptDeferral undoing;
    const pelk::ChangeAccount* account = pelk::ChangeAccount::current();
    const std::size_t mark = account != nullptr ? account->mark() : 0;
    try {
        pelk::disableUSBRedirection(holder);
        return std::nullopt;
    } catch (const std::exception& error) {
        return reportUsbDisableFailure(error, instance, mark);
    }
}

}  // namespace

namespace {

// A progress text (dots, "done") stands on standard error with no line end yet.
std::atomic<bool> progressLineOpen{false};

void writeUsbrSinkLine(std::ostream& infoStream, unsigned char level, const char* text)
{
    std::string line = text;
    if (!line.empty() && line.back() == '\n') {
        line.pop_back();
    }
    if (level == pelk::kLogLevelInfo) {
        // The line that follows progress ends it; on standard error too when
        // that is another file, or the next text there (a job's notice, an
        // error) would run on after it.
        if (progressLineOpen.exchange(false) && &infoStream != &std::cerr &&
            platform::streamReaching(STDERR_FILENO) != stdout) {
            std::cerr << '\n' << std::flush;
        }
        infoStream << line << std::endl;
    } else if (level == pelk::kLogLevelProgress) {
        std::cerr << line << std::flush;
        progressLineOpen = progressLineOpen || !line.empty();
    } else {
        progressLineOpen = false;
        std::cerr << "Error: " << line << "\n";
    }
}

}  // namespace

void usbrConsoleSink(unsigned char level, const char* text) { writeUsbrSinkLine(std::cout, level, text); }

void usbrJsonModeConsoleSink(unsigned char level, const char* text) { writeUsbrSinkLine(std::cerr, level, text); }

CUSBRedirectionExec::CUSBRedirectionExec(const pelk::USBRedirectionSAPHolder& holder, std::int32_t instance)
    : sapHolder_(pelk::cloneUSBRedirectionSAPHolder(&holder)), instance_(instance)
{
    const CCmdOption& options = CommandContext::current().getOptions();
    verbose_ = options.verbose;
    jsonMode_ = jsonModeOf(options);
    text_ = &commentaryStream(options);
}

CUSBRedirectionExec::~CUSBRedirectionExec()
{
    if (sapHolder_) {
        sapHolder_->enumerationDone = true;
    }
    joinEnumerateThread();
}

int CUSBRedirectionExec::findKvmSshKey(std::string& keyPath)
{
    keyPath = getCertificatePath("KVMSSHKey");
    if (keyPath.empty()) {
        return refuseStart("Error: SSH Key file not found. Please ensure 'KVMSSHKey' exists.\n");
    }
    pelk::usbrLogSink = jsonMode_ ? usbrJsonModeConsoleSink : usbrConsoleSink;
    return 0;
}

int CUSBRedirectionExec::chooseCredentials(std::string& keyPath)
{
    const CCmdOption& options = CommandContext::current().getOptions();
    if (!options.certStoreAuth) {
        return findKvmSshKey(keyPath);
    }
    // A certificate needs no key file; the store is searched before anything
    // is switched on, since no session can follow either way.
    CertStoreMatch match;
    std::string refusal;
    if (selectUsbrCertificate(options, verbose_, match, refusal) == 0) {
        return refuseStart(kCertificateAuthUnavailable);
    }
    return refuseStart(refusal + "\n");
}

int CUSBRedirectionExec::setupSSHConfiguration(const std::string& keyPath)
{
    const CCmdOption& options = CommandContext::current().getOptions();
    sshConf_.host = options.host;
    sshConf_.user = "kvm";
    sshConf_.privateKeyFile = keyPath;
    sshConf_.port = kUsbRedirectionPort;
    sshConf_.forwardPort = kUsbRedirectionPort;
    sshConf_.traceMode = 1;
    sshConf_.proxyUrl.clear();
    sshConf_.authMode = 0;
    if (!options.relayHost.empty() && routeThroughRelay(options) != 0) {
        return -1;
    }
    if (verbose_) {
        text() << "Hostname: " << sshConf_.host << std::endl;
        if (sshConf_.proxyUrl.empty()) {
            text() << "Using direct connection (port " << kUsbRedirectionPort << ")" << std::endl;
        }
    }
    return 0;
}

int CUSBRedirectionExec::routeThroughRelay(const CCmdOption& options)
{
    if (verbose_) {
        text() << "Initializing Vesk cloud routing for USB redirection (port " << kUsbRedirectionPort << ")..."
                  << std::endl;
    }
    std::uint16_t localPort = 0;
    relayClient_ = startUsbrRelay(options, kUsbRedirectionPort, localPort);
    if (!relayClient_) {
        return refuseStart("Error: Failed to initialize Vesk cloud routing for USB redirection: "
                           "no local SOCKS5 proxy port assigned within timeout.\n");
    }
    sshConf_.proxyUrl = "socks5h://127.0.0.1:" + std::to_string(localPort);
    if (verbose_) {
        text() << "Vesk cloud routing configured: " << sshConf_.proxyUrl << std::endl;
        text() << "Traffic for port " << kUsbRedirectionPort << " will route through cloud system" << std::endl;
    }
    return 0;
}

int CUSBRedirectionExec::refuseStart(const std::string& text) { return failStart(std::cerr, text); }

int CUSBRedirectionExec::failStart(std::ostream& out, const std::string& text, const std::string& detail)
{
    out << text << std::flush;
    // The agent reads why from the result, as for a refused host key.
    if (jsonMode_) {
        reportResult(-1, withoutOuterLineEnds(text), detail);
    }
    return -1;
}

int CUSBRedirectionExec::checkLocalPrerequisites(const std::string& keyPath, const std::string& devicePath)
{
    const platform::SecretFileTrust trust = platform::judgeSecretFile(keyPath);
    if (trust.verdict == platform::SecretFileTrust::Verdict::Refused) {
        return refuseStart("Error: " + trust.reason + "\n");
    }
    if (trust.verdict == platform::SecretFileTrust::Verdict::ReadableByOthers) {
        std::cerr << "Warning: " << trust.reason << "\n";
    }
    const std::string refusal =
        knownHostsFilesRefusal(CommandContext::current().getOptions().host, kUsbRedirectionPort, knownHostsFiles());
    if (!refusal.empty()) {
        return refuseStart("Error: " + refusal + "\n");
    }
    platform::scsi::ScsiDeviceOpenFailure failure;
    device_ = platform::scsi::openScsiDevice(devicePath, failure);
    if (!device_) {
        return refuseStart(failure.refusal.empty() ? deviceOpenFailureText(devicePath, failure.errorCode)
                                                   : "Error: " + failure.refusal + "\n");
    }
    return 0;
}

int CUSBRedirectionExec::startUSBR(const std::string& devicePath)
{
    CommandContext& context = CommandContext::current();
    client_ = &context.getConnection();
    std::string keyPath;
    if (chooseCredentials(keyPath) != 0 || checkLocalPrerequisites(keyPath, devicePath) != 0) {
        return -1;
    }
    biosMode_ = false;
    const pelk::StartScope scope;
    // Every way out, an interruption too, switches off what the account has
    // enabled and closes the device.
    platform::UndoGuard enabled([this] { finishSession(); });
    text() << "[1/2] Enabling USBR SAP ..." << std::endl;
    context.notifyProgress("enable-sap", "[1/2] Enabling USBR SAP", 1, 2);
    try {
        if (pelk::activateUSBRedirection(*sapHolder_) != 0 && pelk::activateUSBRedirection(*sapHolder_) != 0) {
            return failStart(text(), "USB Redirection activate failed\n");
        }
    } catch (const platform::EInterrupted&) {
        reportFailedUndos(scope.account(), instance_);
        throw;
    } catch (const std::exception& error) {
        const int failed = failStart(
            text(), enableFailureHeading("USB Redirection enable failed\n", error, instance_),
            error.what());
        printReasonLine(std::cerr, error);
        reportUndosAfterRunningJob(error, scope.account(), instance_);
        return failed;
    }
    platform::throwIfInterrupted();
    text() << "USB Redirection enabled successfully" << std::endl;
    text() << "[2/2] Running client application" << std::endl;
    context.notifyProgress("client-app", "[2/2] Running client application", 2, 2);
    if (setupSSHConfiguration(keyPath) != 0) {
        return -1;
    }
    if (const int waited = waitForSAPState(enabled); waited != 0) {
        return waited;
    }
    const int served = runSession(false);
    undoBeforeAnswer(enabled);
    platform::throwIfInterrupted();
    if (!session_->refusal().empty()) {
        // Said on standard error when it happened; the agent reads it here.
        if (jsonModeOf(context.getOptions())) {
            reportResult(-1, "Error: " + session_->refusal(), undoFailureDetail());
        }
        return -1;
    }
    if (!session_->opened()) {
        // Whoever ended it (the user, the end of the input, a stop, the
        // attempts running out), a start that never opened a session failed.
        const std::string reason = "Error: " + session_->openFailure();
        if (jsonModeOf(context.getOptions())) {
            reportResult(-1, reason, undoFailureDetail());
        } else {
            // The access point's wait may have left its progress line open.
            std::cerr << "\n" << reason << std::endl;
        }
        return -1;
    }
    if (served != 0) {
        // The attempts ran out after a session had been open: a failure, not an end.
        if (jsonModeOf(context.getOptions())) {
            reportResult(-1, "Maximum connection attempts reached. Exiting session.", undoFailureDetail());
        } else {
            text() << "USB Redirection session ended." << std::endl;
        }
        return -1;
    }
    if (!jsonModeOf(context.getOptions())) {
        text() << "USB Redirection session ended." << std::endl;
    } else if (!undoFailure_) {
        reportResult(0, "USB Redirection session terminated gracefully", "USB redirection successful");
    }
    return failIfUndoFailed();
}

int CUSBRedirectionExec::startBiosUSBR(const std::string& devicePath)
{
    CommandContext& context = CommandContext::current();
    client_ = &context.getConnection();
    std::string keyPath;
    // All before the reboot, which cannot be undone.
    if (chooseCredentials(keyPath) != 0 || checkLocalPrerequisites(keyPath, devicePath) != 0) {
        return -1;
    }
    text() << "\n=== BIOS USB Redirection Setup ===\n"
              << "This will reboot the remote system to enable USB access during BIOS/UEFI POST.\n"
              << "The process takes approximately 5-10 minutes.\n\n"
              << "[1/5] Validating USBR SAP state..." << std::flush;
    context.notifyProgress("validate-sap", "[1/5] Validating USBR SAP state", 1, 5);
    pelk::USBRedirectionSAPRecord snapshot;
    try {
        snapshot = pelk::snapshotUSBRedirectionSAP(*sapHolder_);
    } catch (const std::exception& error) {
        return failWithError("\nError: Could not check SAP state\n", error);
    }
    if (snapshot.EnabledState.value_or(0) != kUsbStateDisabled) {
        return refuseStart("\nError: USBR SAP must be disabled before starting BIOS USBR\nCurrent state: " +
                           snapshot.EnabledStateText.value_or("") +
                           "\nPlease disable any active USB redirection sessions first.\n");
    }
    const pelk::StartScope scope;
    platform::UndoGuard enabled([this] { finishSession(); });
    text() << " done\n[2/5] Enabling USBR SAP for BIOS mode..." << std::flush;
    context.notifyProgress("enable-sap", "[2/5] Enabling USBR SAP for BIOS mode", 2, 5);
    try {
        const pelk::OpenStepLine open(text());
        if (pelk::activateUSBRedirection(*sapHolder_) != 0) {
            return refuseStart("\nError: Failed to enable USBR SAP (non-zero return)\n");
        }
    } catch (const platform::EInterrupted&) {
        reportFailedUndos(scope.account(), instance_);
        throw;
    } catch (const std::exception& error) {
        // The heading names the element whose request failed: the service's enable goes first.
        const bool serviceFailed = enableFailedAt(&scope.account(), "CIM_USBRedirectionService");
        const int failed = failWithError(
            enableFailureHeading(serviceFailed ? "\nError: Failed to enable USB Redirection service\n"
                                               : "\nError: Failed to enable USBR SAP\n",
                                 error, instance_),
            error);
        reportUndosAfterRunningJob(error, scope.account(), instance_);
        return failed;
    }
    platform::throwIfInterrupted();
    text() << " done\n";
    if (verbose_) {
        text() << "USBR SAP state: Enabled but Offline (awaiting reboot)\n";
    }
    text() << "[3/5] Rebooting system for BIOS USB detection..." << std::flush;
    context.notifyProgress("reboot", "[3/5] Rebooting system for BIOS USB detection", 3, 5);
    int rebooted = -1;
    RebootReport report;
    try {
        const pelk::OpenStepLine open(text());
        rebooted = rebootManagedSystem(*client_, {}, report);
    } catch (const std::exception& error) {
        enabled.dismiss();
        if (!scope.account().powerChangeNotKnown()) {
            // A read failed on the way: no power change went out, so the enable is undone.
            return failAfterUndo("\nError: System reboot failed\n", error, true);
        }
        // Whether the system restarts is not known, and the message claims no
        // failure that may not have happened. After a lost answer nothing more
        // is sent; a power change whose job had not ended is in the making, and
        // the enable is asked off as the account wants.
        // Its words are the account's once the undo has run: what went out, not what was meant to.
        const bool undo = scope.account().undoWanted();
        if (undo) {
            disableAfterFailedReboot();
        }
        const pelk::ChangeAccount& account = scope.account();
        const std::vector<std::string> leftOn = pelk::classesLeftOn(account);
        const std::string left = undo             ? pelk::askedOffWords(pelk::classesAskedOff(account), instance_)
                                 : leftOn.empty() ? std::string("the USBR SAP is left enabled")
                                                  : pelk::leftEnabledWords(leftOn, instance_);
        return failAfterUndo(
            "\nError: System reboot not confirmed: whether the system restarts is not known; " + left + "\n", error,
            false);
    }
    if (rebooted != 0) {
        enabled.dismiss();
        const std::string reason = rebooted == -2 ? "the system lists no computer system" : report.lastRefusal;
        std::cerr << "\nError: System reboot failed\n" << "Reason: " << reason << "\n";
        disableAfterFailedReboot();
        // Said on standard error above; the agent reads it in the answer.
        if (jsonMode_) {
            reportResult(-1, "Error: System reboot failed", reason + undoFailureSuffix());
        }
        return -1;
    }
    text() << " done\nSystem is rebooting...\n" << std::flush;
    platform::clock().sleepFor(std::chrono::seconds(10));
    text() << "[4/5] Waiting for system boot and BIOS USB detection (timeout: 300s)\n" << std::flush;
    context.notifyProgress("boot-wait", "[4/5] Waiting for system boot and BIOS USB detection", 4, 5);
    if (const int waited = waitForSAPState(enabled); waited != 0) {
        return waited;
    }
    // After a signal no session is opened, nor said to be.
    platform::throwIfInterrupted();
    text() << "[5/5] Establishing SSH session for SCSI pass-through...\n" << std::flush;
    context.notifyProgress("ssh-passthrough", "[5/5] Establishing SSH session for SCSI pass-through", 5, 5);
    if (setupSSHConfiguration(keyPath) != 0) {
        return -1;
    }
    const int result = runSession(true);
    // Also after an installation that ended by itself: the access point is
    // switched off and the device closed, never left open.
    session_->takeStoppedBySession();
    undoBeforeAnswer(enabled);
    platform::throwIfInterrupted();
    text() << "USB Redirection session ended." << std::endl;
    if (jsonMode_ && (result != 0 || !undoFailure_)) {
        reportBiosOutcome(result);
    }
    return result != 0 ? result : failIfUndoFailed();
}

int CUSBRedirectionExec::waitForSAPState(platform::UndoGuard& enabled)
{
    try {
        if (pelk::waitForSAPState(client_, instance_, verbose_)) {
            return 0;
        }
    } catch (const std::exception& error) {
        // Only reads failed: the access point is switched off again as after a time-out.
        undoBeforeAnswer(enabled);
        return failWithError("\nError: could not read CIM_USBRedirectionSAP\n", error);
    }
    undoBeforeAnswer(enabled);
    return failStart(text(), "USB Redirection SAP enabling timed out. Exiting session.\n", undoFailureDetail());
}

void CUSBRedirectionExec::disableAfterFailedReboot()
{
    std::cerr << "Attempting to disable USBR SAP...\n";
    const platform::InterruptDeferral undoing;
    const pelk::ChangeAccount* account = pelk::ChangeAccount::current();
    const std::size_t mark = account != nullptr ? account->mark() : 0;
    try {
        pelk::disableUSBRedirection(*sapHolder_);
        std::cerr << "USBR SAP disabled successfully.\n";
    } catch (const std::exception& error) {
        // The JSON answer that follows carries it too.
        undoFailure_ = reportUsbDisableFailure(error, instance_, mark);
    }
}

int CUSBRedirectionExec::failAfterUndo(const std::string& heading, const std::exception& error, bool undo)
{
    std::cerr << heading;
    printReasonLine(std::cerr, error);
    if (verbose_) {
        std::cerr << "Details: " << error.what() << "\n";
    }
    if (undo) {
        disableAfterFailedReboot();
    }
    if (jsonMode_) {
        reportResult(-1, withoutOuterLineEnds(heading) + ": " + reasonOf(error), error.what() + undoFailureSuffix());
    }
    return -1;
}

int CUSBRedirectionExec::failWithError(const std::string& heading, const std::exception& error)
{
    return failAfterUndo(heading, error, false);
}

void CUSBRedirectionExec::reportBiosOutcome(int result)
{
    // Said on standard error and in the session's lines as it happened; the agent reads it here.
    if (!session_->refusal().empty()) {
        reportResult(-1, "Error: " + session_->refusal(), undoFailureDetail());
    } else if (!session_->opened()) {
        reportResult(-1, "Error: " + session_->openFailure(), undoFailureDetail());
    } else if (result != 0) {
        reportResult(-1, "Error: the installation did not end with the system manageable", undoFailureDetail());
    } else {
        reportResult(0, "USB Redirection session terminated gracefully", "USB redirection successful");
    }
}

int CUSBRedirectionExec::runSession(bool biosMode)
{
    platform::throwIfInterrupted();
    biosMode_ = biosMode;
    enumerateLaunched_ = false;
    pelk::resetUSBREnumerationState(sapHolder_);
    USBRedirectionSessionOptions options;
    options.verbose = verbose_;
    options.biosMode = biosMode;
    options.promptEnabled = !biosMode;
    // The end of the input is the user's stop, as with the other interactive
    // commands: at the console, and for an agent (a JSON start) that closes the
    // input it answers the prompt on. A BIOS session reads no input.
    options.stopAtInputEnd = true;
    options.textToStandardError = jsonMode_;
    session_ = std::make_unique<USBRedirectionSession>(sshConf_, std::move(device_), options);
    if (biosMode) {
        session_->setReadHook([this] { launchEnumerateThreadIfPending(); });
    }
    const CCmdOption& cmd = CommandContext::current().getOptions();
    std::shared_ptr<UsbrSessionHandle> handle;
    const std::string key = sessionKeyFor(cmd.host, instance_);
    if (jsonModeOf(cmd)) {
        handle = std::make_shared<UsbrSessionHandle>();
        USBRedirectionSession* session = session_.get();
        handle->stop = [session] { session->endSession(); };
        registerSession(key, handle);
    }
    const int result = session_->run();
    if (handle) {
        unregisterSession(key, handle);
    }
    sapHolder_->enumerationDone = true;
    joinEnumerateThread();
    return result;
}

void CUSBRedirectionExec::finishSession()
{
    if (session_) {
        session_->closeProgressLine();
        session_->closeDevice();
        if (session_->takeStoppedBySession()) {
            return;
        }
    }
    device_.reset();
    // Only what the start's account has enabled, and nothing after a change not known.
    const pelk::ChangeAccount* account = pelk::ChangeAccount::current();
    if (account == nullptr || account->undoWanted()) {
        undoFailure_ = disableAfterStart(*sapHolder_, instance_);
        if (undoFailure_ && jsonMode_ && (platform::interruptSignal() != 0 || !answerFollows_)) {
            // No answer follows a signal, nor an undo on the way out after the
            // start's answer: the agent reads the undo's failure here.
            reportResult(-1, undoFailure_->heading, undoFailure_->reason);
        }
    }
    dropRelay();
}


void CUSBRedirectionExec::undoBeforeAnswer(platform::UndoGuard& enabled)
{
    answerFollows_ = true;
    enabled.runNow();
    answerFollows_ = false;
}

std::string CUSBRedirectionExec::undoFailureDetail() const
{
    return undoFailure_ ? undoFailure_->heading + " - Reason: " + undoFailure_->reason : std::string();
}

std::string CUSBRedirectionExec::undoFailureSuffix() const
{
    return undoFailure_ ? "; " + undoFailureDetail() : std::string();
}

int CUSBRedirectionExec::failIfUndoFailed()
{
    if (!undoFailure_) {
        return 0;
    }
    // What it leaves and why are said on standard error as it failed.
    if (jsonMode_) {
        reportResult(-1, undoFailure_->heading, undoFailure_->reason);
    }
    return -1;
}

void CUSBRedirectionExec::dropRelay()
{
    if (!relayClient_) {
        return;
    }
    if (verbose_) {
        text() << "Shutting down Vesk cloud routing..." << std::endl;
    }
    // The last reference stops the relay and waits for its thread.
    relayClient_.reset();
}

void CUSBRedirectionExec::launchEnumerateThreadIfPending()
{
    if (!biosMode_ || verbose_ || enumerateLaunched_ || session_ == nullptr || client_ == nullptr ||
        instance_ == -1) {
        return;
    }
    const std::uint64_t total = session_->totalBytes();
    const std::uint64_t read = session_->bytesRead();
    if (total == 0 || std::min(read, total) * 100 < total * 90 || enumerateLaunched_.exchange(true)) {
        return;
    }
    pelk::resetUSBREnumerationState(sapHolder_);
    joinEnumerateThread();
    enumerateThread_ = std::thread([this] { enumerateThreadBody(); });
}

void CUSBRedirectionExec::enumerateThreadBody()
{
    bool completed = false;
    bool told = false;
    auto done = [this, &completed, &told](bool manageable) {
        told = true;
        session_->markManageable(manageable);
        if (manageable) {
            session_->setProgressPercent(98);
            session_->setProgressPercent(100);
            completed = true;
        }
    };
    try {
        const bool ok = pelk::waitToEnumerate(sapHolder_, client_, instance_, verbose_, done);
        if (completed && ok) {
            text() << "\nOS Installation completed at [" << usbrExecTime() << "]." << std::endl;
            session_->endSession();
            return;
        }
    } catch (const std::exception& error) {
        if (verbose_) {
            std::cerr << "USBR enumerate thread: " << error.what() << "\n";
        }
    }
    if (!told && sapHolder_->enumerationDone) {
        // Stopped by the owner: the session is ending already.
        return;
    }
    session_->setProgressPercent(98);
    text() << "\nOS installation seems to be complete, but system is not manageable at [" << usbrExecTime()
              << "]." << std::endl;
    session_->endSession();
}

void CUSBRedirectionExec::joinEnumerateThread()
{
    if (enumerateThread_.joinable() && enumerateThread_.get_id() != std::this_thread::get_id()) {
        enumerateThread_.join();
    }
}

int CUSBRedirectionExec::configureVmr(const std::string& imagePath, const std::string& useLocalServer)
{
    const pelk::USBRedirectionSAPRecord snapshot = pelk::snapshotUSBRedirectionSAP(*sapHolder_);
    if (snapshot.ConnectionModeText.value_or("") != "Connect") {
        std::cerr << "Error: Redirection not started: connection mode must be 'Connect'\n"
                  << "Provided path: " << imagePath << "\n";
        return -1;
    }
    std::string port;
    if (!readHttpPort(port)) {
        return -1;
    }
    FolderImageServing serving(CommandContext::current().getConnection());
    try {
        if (pelk::setupFolderRedirection(*sapHolder_, imagePath, port, useLocalServer, serving.server()) != 0) {
            return -1;
        }
    } catch (const pelk::EJobEndNotSeen& error) {
        // The enable was asked off by its undo: said as every start says it.
        std::cerr << enableFailureHeading("Error: starting Media redirection\n", error, instance_);
        printReasonLine(std::cerr, error);
        if (const pelk::ChangeAccount* account = pelk::ChangeAccount::current(); account != nullptr) {
            reportUndosAfterRunningJob(error, *account, instance_);
        }
        return -1;
    } catch (const pelk::EFunctionNotSupported& error) {
        std::cerr << "Error: USB Redirection not Supported\n";
        printReasonLine(std::cerr, error);
        if (verbose_) {
            std::cerr << "Error: " << error.what() << "\n";
        }
        return -1;
    } catch (const pelk::EFunctionReturnedWithFailure& error) {
        std::cerr << "Error: Failure returned for USB Redirection\n";
        printReasonLine(std::cerr, error);
        if (verbose_) {
            std::cerr << "Error: " << error.what() << "\n";
        }
        return -1;
    } catch (const std::exception& error) {
        std::cerr << "Error: starting Media redirection " << error.what() << "\n";
        return -1;
    }
    text() << "USB Redirection Configuration has been successfully completed\n" << std::flush;
    serving.serveUntilInputEnds();
    return 0;
}

int CUSBRedirectionExec::reportDisabled()
{
    try {
        pelk::disableUSBRedirection(*sapHolder_);
        text() << "\nUSB Redirection Service is Disabled Successfully." << std::flush;
        return 0;
    } catch (const std::exception& error) {
        std::cerr << "Error: Disabling session\n";
        printReasonLine(std::cerr, error);
        if (verbose_) {
            std::cerr << "Error: " << error.what() << "\n";
        }
        return -1;
    }
}

}  // namespace vantrel
