// The kvmredirection target.
#include "commands/redirection/KVMRedirectionJsonIo.h"

#include "cim/core/StartScope.h"

#include "cim/profiles/KVMModes.h"
#include "cim/profiles/KVMRedirection.h"
#include "cim/profiles/KVMSessionStart.h"
#include "cim/profiles/KVMViewerChoice.h"
#include "commands/EnumerateRecords.h"
#include "commands/FailedReadReport.h"
#include "commands/FailureReport.h"
#include "commands/InstanceCollectors.h"
#include "commands/TargetRecord.h"
#include "commands/redirection/KVMRedirectionExec.h"
#include "commands/redirection/KVMRedirectionRecord.h"
#include "core/CommandContext.h"
#include "core/InstallationPaths.h"
#include "core/Logger.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"
#include "platform/Interruption.h"
#include "platform/TextCase.h"
#include "platform/UndoGuard.h"
#include "wsman/ClientLogStreams.h"

#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

namespace vantrel {

namespace {

CommandContext& kvmTargetContext()
{
    CommandContext& context = CommandContext::instance();
    if (!context.initialized) {
        throw std::runtime_error("CommandContext is not initialized. Call initialize() first.");
    }
    return context;
}

std::int32_t kvmTargetInstance()
{
    CommandContext& context = kvmTargetContext();
    const CCmdOption& options = context.getOptions();
    const std::uint64_t index = context.getTargetIndex();
    if (index == 0 || index > options.targets.size()) return kInvalidInstanceIndex;
    return parseInstanceIndex(options.targets[index - 1]);
}

bool isKvmStartWord(const std::string& word)
{
    static const std::set<std::string> kWords = {"connect", "startkvm", "startoskvm", "startwinrekvm"};
    return kWords.count(word) != 0;
}

// A state change reported through the common result.
template <class Change>
int reportKvmStateChange(Change change, const char* success, const char* failure)
{
    try {
        change();
        reportResult(0, success, "");
        return 0;
    } catch (const std::exception& error) {
        // Why it failed (a refused change, a read that failed or was cut)
        // follows the result, as for every failed change.
        reportCaughtFailure(failure, error, 6204);
        return -1;
    }
}

std::string kvmConsentDetail(std::uint32_t consent)
{
    if (consent == 32770) return "KVM Redirection failed. User consent rejection by user";
    if (consent == 32771) return "KVM Redirection failed. User consent not provided by user";
    return "KVM Redirection failed";
}

bool kvmFileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error) && !error;
}

// The log output of a start that also keeps its last error, which the JSON
// answer of a failed start carries.
class RememberedKvmOutput : public KVMLaunchOutput {
public:
    explicit RememberedKvmOutput(KVMLaunchOutput& log) : log_(log) {}
    void info(const std::string& text) override { log_.info(text); }
    void error(const std::string& text) override
    {
        log_.error(text);
        failure_ = text;
    }
    void warning(const std::string& text) override { log_.warning(text); }
    void detail(const std::string& text) override { log_.detail(text); }
    const std::string& failure() const { return failure_; }

private:
    KVMLaunchOutput& log_;
    std::string failure_;
};

KVMRedirection_Dispatcher kvmDispatcherWithModes(const pelk::KVMRedirectionInfo& info, std::int32_t instance)
{
    return makeKVMRedirectionDispatcher(info, instance,
                                        pelk::getSupportedKVMModeNames(&enumerateConnection()));
}

}  // namespace

std::string kvmCommandFailed(const std::string& word)
{
    return CMessageCatalog::format(CatalogCode::KvmRedirectionOutcome, word, "failed");
}

CKVMRedirectionJsonIo::CKVMRedirectionJsonIo(const pelk::KVMRedirectionHandle& handle) : kvmHandle_(handle) {}

bool CKVMRedirectionJsonIo::contextVerbose() const { return kvmTargetContext().getOptions().verbose; }

int CKVMRedirectionJsonIo::executeThis()
{
    CommandContext& context = kvmTargetContext();
    if (context.words.empty()) {
        if (jsonOutput_) {
            reportError(-1, "Invalid Command");
        } else {
            printKVMRedirectionHelp({}, 0);
        }
        return -1;
    }
    const std::string word = context.words.front();
    if (platform::equalsIgnoringCase(word, "show")) return show();
    if (word == "enable") return enable();
    if (word == "disable") return disable();
    if (word == "enablewinrekvm" || word == "stopwinrekvm") {
        bool supported = false;
        try {
            supported = pelk::isWinREKVMSupported(&context.getConnection());
        } catch (const std::exception& error) {
            // The modes could not be read: the change fails with that read's reason.
            return reportCaughtFailure(word == "enablewinrekvm" ? "KVM SAP Enable Failed" : "KVM SAP Disabled Failed",
                                       error, 6204);
        }
        if (!supported) {
            reportError(-1, word + " - Windows Recovery KVM is not supported on the platform");
            return -1;
        }
        return word == "enablewinrekvm" ? enableWinRE() : stopWinRE();
    }
    if (isKvmStartWord(word)) {
        if (jsonOutput_) return startKvm(context.getConnection(), context.getOptions(), word);
        CKVMRedirectionExec exec(kvmHandle_);
        return exec.run();
    }
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, word), "");
    return -1;
}

int CKVMRedirectionJsonIo::show()
{
    if (!pelk::getRedirectionInfo(kvmHandle_)) {
        reportError(6201, "KVM Redirection Not Supported");
        return -1;
    }
    const std::int32_t instance = kvmTargetInstance();
    const KVMRedirection_Dispatcher record = makeKVMRedirectionDispatcher(
        *pelk::getRedirectionInfo(kvmHandle_), instance,
        pelk::getSupportedKVMModeNames(&kvmTargetContext().getConnection()));
    if (jsonOutput_) {
        writeJson(&record);
    } else {
        record.print(kvmTargetContext().getOptions().verbose);
    }
    return 0;
}

int CKVMRedirectionJsonIo::enable()
{
    return reportKvmStateChange([this] { kvmHandle_->activate(); }, "KVM SAP Enabled Successfully",
                                "KVM SAP Enable Failed");
}

int CKVMRedirectionJsonIo::disable()
{
    return reportKvmStateChange([this] { kvmHandle_->disable(); }, "KVM SAP disabled successfully",
                                "KVM SAP Disabled Failed");
}

int CKVMRedirectionJsonIo::enableWinRE()
{
    return reportKvmStateChange([this] { kvmHandle_->activateWinRE(); },
                                "KVM SAP enabled to enter Safeboot successfully", "KVM SAP Enable Failed");
}

int CKVMRedirectionJsonIo::stopWinRE()
{
    return reportKvmStateChange([this] { kvmHandle_->disableWinREKVM(); }, "KVM SAP disable winRE kvm successfully",
                                "KVM SAP Disabled Failed");
}

namespace {

constexpr const char* kKvmUndoFailureMark = "Disabling KVM SAP - ";

// The last of the start's error lines that says the state a change of the
// start left is not known (or its job had not ended), or empty. Neither a
// reason line nor the undo's own failure (undoFailureIn) is such a line.
std::string lineSayingNotKnown(const std::string& lines)
{
    std::string found;
    std::size_t begin = 0;
    while (begin <= lines.size()) {
        const std::size_t end = std::min(lines.find('\n', begin), lines.size());
        const std::string line = lines.substr(begin, end - begin);
        const bool aside = line.rfind("Reason: ", 0) == 0 || line.find(kKvmUndoFailureMark) != std::string::npos;
        if (!aside &&
            (line.find("is not known") != std::string::npos || line.find("had not ended") != std::string::npos)) {
            found = line;
        }
        begin = end + 1;
    }
    return found;
}

// The start's undo that failed, as its error lines say it (what it leaves,
// and the reason on the line after), or nothing.
std::optional<std::pair<std::string, std::string>> undoFailureIn(const std::string& lines)
{
    const std::size_t begin = lines.find(kKvmUndoFailureMark);
    if (begin == std::string::npos) return std::nullopt;
    const std::size_t end = std::min(lines.find('\n', begin), lines.size());
    std::string reason;
    const std::string reasonMark = "Reason: ";
    if (end < lines.size() && lines.compare(end + 1, reasonMark.size(), reasonMark) == 0) {
        const std::size_t from = end + 1 + reasonMark.size();
        reason = lines.substr(from, std::min(lines.find('\n', from), lines.size()) - from);
    }
    return std::make_pair(lines.substr(begin, end - begin), reason);
}

}  // namespace

int CKVMRedirectionJsonIo::startKvm(pelk::IClient& connection, const CCmdOption& options, const std::string& word)
{
    const std::int32_t instance = kvmTargetInstance();
    if (instance < 0) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidInstance, instance), "");
        return -1;
    }
    const bool connectOnly = word == "connect";
    const bool winRE = word == "startwinrekvm";
    const bool boot = word == "startkvm" || winRE;
    if (winRE && !pelk::isWinREKVMSupported(&connection)) {
        reportError(-1, "startwinrekvm - Windows Recovery KVM is not supported on the platform");
        return -1;
    }
    if (!options.relayHost.empty()) {
        relay_ = {true, options.relayHost, options.relayPort, options.relayCertFile, options.relayKeyFile,
                  options.relayCaFile};
    } else {
        relay_.relayed = false;
    }
    KvmStartFailure failure;
    int result = -1;
    try {
        result = startSession(connection, instance, connectOnly, boot, winRE, options.agentMode, failure);
    } catch (const platform::EInterrupted&) {
        // No answer follows a signal: the agent reads an undo that failed here.
        if (const auto failed = undoFailureIn(takeJsonKvmErrors())) {
            reportResult(-1, "Error: " + failed->first, failed->second);
        }
        throw;
    } catch (const std::exception& error) {
        CLogger::instance().error(connectOnly ? "KVM Redirection connect failed" : "KVM Redirection failed");
        if (contextVerbose()) CLogger::instance().error(std::string(error.what()) + "\n");
        if (failedReadsNoted()) {
            return reportFailedReads();
        }
        // A change whose reply was lost: the answer says which state is not known, and how to see it; then
        // an undo that failed (a change whose job had not ended was asked off), as after a signal.
        const std::string lines = takeJsonKvmErrors();
        const std::string notKnown = lineSayingNotKnown(lines);
        const int failed = reportCaughtFailure(notKnown.empty() ? kvmCommandFailed(word) : notKnown, error);
        if (const auto undo = undoFailureIn(lines)) {
            reportResult(-1, "Error: " + undo->first, undo->second);
        }
        return failed;
    }
    if (result == 0) return 0;
    if (failedReadsNoted()) {
        // The session failed on what a read that failed left out: that read
        // is the answer, once.
        return reportFailedReads();
    }
    // The reason text mode prints goes with the answer, unless the message is it.
    const std::string& message = failure.detail.empty() ? kvmCommandFailed(word) : failure.detail;
    reportResult(failure.detail.empty() ? result : -1, message, failure.reason == message ? "" : failure.reason);
    return result;
}

int CKVMRedirectionJsonIo::startSession(pelk::IClient& connection, std::int32_t instance, bool connectOnly,
                                        bool boot, bool winRE, bool agent, KvmStartFailure& failure)
{
    pelk::kvmLogSink = jsonKvmLogSink;
    const bool verbose = contextVerbose();
    const pelk::StartScope scope;
    std::unique_ptr<LumikonCheckRun> begun = agent ? nullptr : beginViewerCheck(connection);
    kvmKind_ = pelk::detectKVMKind(&connection, verbose, instance);
    if (kvmKind_ == 0 || kvmKind_ == 4 || kvmKind_ == 5) {
        failure.reason = "KVM Redirection is not supported for this configuration";
        CLogger::instance().error(failure.reason);
        return -1;
    }
    const pelk::KVMViewerTarget viewer = pelk::viewerForKVMKind(&connection, kvmKind_);
    const KVMLaunchTarget target{viewer.HostName, viewer.Port, viewer.ExecutableName};
    // The agent starts its own viewer: nothing of it is needed here. Else the
    // viewer and what it needs here are checked before anything is enabled.
    RememberedKvmOutput output(jsonKvmLaunchOutput(verbose));
    if (const std::string refusal = kvmHostRefusal(kvmKind_, target.hostName, true); !refusal.empty()) {
        output.error(refusal);
        failure.detail = output.failure();
        return -1;
    }
    KVMLaunchPlan plan;
    if (!agent && prepareViewerForKvmKind(target, plan, output, std::move(begun)) != 0) {
        failure.detail = output.failure();
        return -1;
    }
    if (!connectOnly) {
        std::uint32_t consent = 0xFFFFFFFFU;
        takeJsonKvmErrors();
        if (!pelk::startKVMRedirectionOfKind(&connection, instance, kvmKind_, boot, verbose, consent,
                                                  winRE)) {
            failure.detail = kvmConsentDetail(consent);
            failure.reason = takeJsonKvmErrors();
            return -1;
        }
    }
    platform::UndoGuard started(kvmStartUndo(connection, instance, connectOnly, verbose));
    // The agent starts its own viewer: the access point is left for it.
    const int result = agent ? 0 : runKvmLaunchPlan(plan, output);
    // After a signal nothing says success, and the access point is not left for an agent's viewer.
    platform::throwIfInterrupted();
    // Written once the viewer has ended: only a session that worked is
    // reported as successful, never one whose failure follows.
    printKVMStartDetails(target, result == 0);
    if (result == 0) {
        started.dismiss();
    } else {
        failure.detail = output.failure();
    }
    return result;
}

std::unique_ptr<LumikonCheckRun> CKVMRedirectionJsonIo::beginViewerCheck(pelk::IClient& connection)
{
    if (kvmTargetContext().getOptions().certStoreAuth) return nullptr;
    return beginLumikonCheck(getViewerFilePath("Lumikon"), getCertificatePath("KVMSSHKey"), connection.getHostName(),
                             relay_, true);
}

int CKVMRedirectionJsonIo::prepareViewerForKvmKind(const KVMLaunchTarget& target, KVMLaunchPlan& plan,
                                                   KVMLaunchOutput& output, std::unique_ptr<LumikonCheckRun> begun)
{
    CLogger::instance().info("Launching KVM Viewer");
    if (kvmKind_ == 2 || kvmKind_ == 3 || kvmKind_ == 6) {
        if (kvmTargetContext().getOptions().certStoreAuth) {
            output.error(kKvmCertificateAuthUnavailable);
            return -1;
        }
        const std::string key = findKvmSshKeyFile(output);
        return key.empty() ? -1 : prepareKvmViewer(key, target, plan, output, std::move(begun));
    }
    if (kvmKind_ == 1) return prepareKvmConnect(target, plan, output);
    output.error("KVM Redirection failed. Unsupported KVM type.");
    return -1;
}

std::string CKVMRedirectionJsonIo::findKvmSshKeyFile(KVMLaunchOutput& output)
{
    const std::string path = getCertificatePath("KVMSSHKey");
    if (path.empty()) {
        output.error("Unable to open KVM SSH Private Key " + path);
    } else if (contextVerbose()) {
        CLogger::instance().info("Keypath: " + path);
    }
    return path;
}

int CKVMRedirectionJsonIo::prepareKvmViewer(const std::string& keyFile, const KVMLaunchTarget& target,
                                            KVMLaunchPlan& plan, KVMLaunchOutput& output,
                                            std::unique_ptr<LumikonCheckRun> begun)
{
    const std::string program = getViewerFilePath("Lumikon");
    if (program.empty()) {
        output.error("Viewer not found!");
        return -1;
    }
    if (!kvmFileExists(program)) {
        output.error("KVM Viewer binary not found at path: " + program);
        return -1;
    }
    std::vector<std::string> words = lumikonArguments(keyFile, target.hostName, relay_, true);
    if (!checkLumikonPrerequisites(program, words, keyFile, target.hostName, output, std::move(begun))) return -1;
    plan = {false, program, std::move(words), target.hostName};
    return 0;
}

int CKVMRedirectionJsonIo::prepareKvmConnect(const KVMLaunchTarget& target, KVMLaunchPlan& plan,
                                             KVMLaunchOutput& output)
{
    const std::string program = kvmConnectPath();
    if (!kvmFileExists(program)) {
        output.error("Norvex KVM Connect binary not found at path: " + program);
        return -1;
    }
    const std::string refusal = kvmProgramRunRefusal("Norvex KVM Connect", program);
    if (!refusal.empty()) {
        output.error(refusal);
        return -1;
    }
    plan = {true, program, kvmConnectArguments(target.hostName, true), target.hostName};
    return 0;
}

namespace {

// "show" straight after the path word: the records of the access points the
// number selects, each under its position among all of them. Nothing is
// opened, so the path words after this one are not looked at.
int showKVMRedirections(const TargetStep& step)
{
    const std::vector<pelk::KVMRedirectionInfo> records = pelk::getKVMRedirectionInfos(&step.connection);
    if (records.empty()) {
        return reportTargetNotFound(step);
    }
    const bool json = step.options.jsonMode || step.options.agentMode;
    const std::vector<std::string> modes = pelk::getSupportedKVMModeNames(&step.connection);
    const auto show = [&](std::size_t position) {
        return showRecord(makeKVMRedirectionDispatcher(records[position], static_cast<std::int32_t>(position), modes),
                          json);
    };
    if (step.instance == pelk::kAllInstances) {
        // One document cannot say for each record what it lacks: a failed
        // read answers for all of them.
        if (json && failedReadsNoted()) {
            return reportFailedReads();
        }
        // An access point without a name cannot be told apart from another; it is left out.
        int result = 0;
        for (std::size_t position = 0; position < records.size(); ++position) {
            if (records[position].Name && show(position) != 0) {
                result = -1;
            }
        }
        return result;
    }
    if (step.instance < 0 || static_cast<std::size_t>(step.instance) >= records.size()) {
        return reportTargetNotFound(step);
    }
    if (!records[static_cast<std::size_t>(step.instance)].Name) {
        reportResult(-1, "KVM Redirection is not supported on this system", "");
        return -1;
    }
    return show(static_cast<std::size_t>(step.instance));
}

}  // namespace

int openKVMRedirectionTarget(const TargetStep& step)
{
    const std::vector<std::string>& words = CommandContext::current().words;
    if (!words.empty() && platform::equalsIgnoringCase(words.front(), "show")) {
        return guardOpenStep(step, [&] { return showKVMRedirections(step); });
    }
    return openTarget<CKVMRedirectionJsonIo>(step, pelk::CIM_KVMRedirectionSAP::enumerate,
                                             collectKVMRedirectionSAPs);
}

int enumerateKVMRedirections(TargetType type)
{
    return enumerateRecords(
        type, [](pelk::IClient& connection) { return pelk::collectKVMRedirectionInfo(&connection); },
        kvmDispatcherWithModes);
}

}  // namespace vantrel
