// One USB redirection session as the usbredirection target runs it: checks
// the key file and the known-hosts files and opens the local device
// read-only, switches the access point on, configures the tunnel to the
// managed system's redirection port (directly, or through a cloud relay
// client of the session's own), waits for the access point to accept a
// connection and serves until the session ends, then switches it off again.
// BIOS mode first reboots the managed system and watches near the end of the
// installation for the installed system to become manageable. Also the virtual-media actions on one access point.
#pragma once

#include "cim/services/USBRedirection.h"
#include "core/CmdOption.h"
#include "core/relay/VeskClient.h"
#include "platform/UndoGuard.h"
#include "redirection/SSHConf.h"
#include "redirection/USBRedirectionSession.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

namespace vantrel {

// A start's undo that failed: what it leaves, and why.
struct UsbUndoFailure {
    std::string heading;
    std::string reason;
};

class CUSBRedirectionExec {
public:
    CUSBRedirectionExec(const pelk::USBRedirectionSAPHolder& holder, std::int32_t instance);
    ~CUSBRedirectionExec();
    CUSBRedirectionExec(const CUSBRedirectionExec&) = delete;
    CUSBRedirectionExec& operator=(const CUSBRedirectionExec&) = delete;

    // 0 after a session has run; -1 when it could not start.
    int startUSBR(const std::string& devicePath);
    // 0 when the installation ended with the system manageable.
    int startBiosUSBR(const std::string& devicePath);
    // The interactive commands' actions.
    int configureVmr(const std::string& imagePath, const std::string& useLocalServer);
    int reportDisabled();

private:
    // The key file, or with -a cert the store's certificate (which ends the start).
    int chooseCredentials(std::string& keyPath);
    int findKvmSshKey(std::string& keyPath);
    // What the session needs on this machine, checked before the access point
    // is switched on (or the system rebooted): the key file that no other
    // user may change, a known-hosts file that may be trusted, and the device
    // or image, which is opened here. -1 after saying what is wrong.
    int checkLocalPrerequisites(const std::string& keyPath, const std::string& devicePath);
    // Says `text` on standard error (and in the agent's result); -1.
    int refuseStart(const std::string& text);
    // Says `text` on `out` and, in JSON mode, answers it (without its outer
    // line ends) with `detail` as the verbose text; -1.
    int failStart(std::ostream& out, const std::string& text, const std::string& detail = "");
    // Switches the access point off after a reboot that did not happen (or
    // whose job had not ended) and says how that went: a refusal with its
    // reason, a lost reply as a state that is not known; a failure is kept
    // for the JSON answer.
    void disableAfterFailedReboot();
    // A failed step's heading, its reason line and with -v its details on
    // standard error; in JSON mode the answer "heading: reason", whose
    // verbose text carries an undo that failed; -1.
    int failWithError(const std::string& heading, const std::exception& error);
    // The same with the access point switched off first when `undo` (the
    // heading says so before the undo's own words).
    int failAfterUndo(const std::string& heading, const std::exception& error, bool undo);
    // The wait for the enabled access point: 0 when it is ready; otherwise
    // `enabled` is run and the time-out, or the failed read's reason, said: -1.
    int waitForSAPState(platform::UndoGuard& enabled);
    // A JSON-mode BIOS start's answer after its session: `result` and why.
    void reportBiosOutcome(int result);
    // Where the start's running text goes: standard error in JSON mode.
    std::ostream& text() const { return *text_; }
    int setupSSHConfiguration(const std::string& keyPath);
    int routeThroughRelay(const CCmdOption& options);
    void dropRelay();
    int runSession(bool biosMode);
    void finishSession();
    // Runs `enabled` (finishSession) for an answer that carries its failure.
    void undoBeforeAnswer(platform::UndoGuard& enabled);
    // After a session that served: -1 (the JSON answer given) when the
    // start's undo failed, otherwise 0.
    int failIfUndoFailed();
    // The undo's failure for the VerboseMessage of an answer that says
    // another failure first ("<what it leaves> - Reason: <why>"); empty when
    // the undo went through.
    std::string undoFailureDetail() const;
    // "; " and undoFailureDetail() after another verbose text; empty when the
    // undo went through.
    std::string undoFailureSuffix() const;
    void launchEnumerateThreadIfPending();
    void enumerateThreadBody();
    void joinEnumerateThread();

    pelk::USBRedirectionSAPHolderPtr sapHolder_;
    std::int32_t instance_;
    SSHConf sshConf_;
    std::unique_ptr<platform::scsi::IScsiDevice> device_;
    std::unique_ptr<USBRedirectionSession> session_;
    // The session's own relay while it is routed through the cloud relay.
    std::shared_ptr<VESK::Client> relayClient_;
    pelk::IClient* client_ = nullptr;
    bool verbose_ = false;
    bool jsonMode_ = false;
    std::ostream* text_ = nullptr;
    bool biosMode_ = false;
    // How the start's undo failed, when it did.
    std::optional<UsbUndoFailure> undoFailure_;
    // The undo runs for an answer that carries its failure (undoBeforeAnswer);
    // on any other way out a JSON start answers the failure itself.
    bool answerFollows_ = false;
    std::atomic<bool> enumerateLaunched_{false};
    std::thread enumerateThread_;
};

// Where the access point's CIM code reports during a session: the console;
// in JSON mode its info lines too go to standard error.
void usbrConsoleSink(unsigned char level, const char* text);
void usbrJsonModeConsoleSink(unsigned char level, const char* text);

}  // namespace vantrel
