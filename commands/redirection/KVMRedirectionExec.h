// The text-mode KVM commands: the start words (check the viewer and what it
// needs here, enable the access point, wait for consent and the system, then
// run the viewer until the user closes it)
// and the four state changes, each printing its own progress and errors.
#pragma once

#include "cim/core/KVMRedirectionHandle.h"
#include "commands/BaseExec.h"
#include "commands/redirection/KVMViewerLaunch.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vantrel {

class CKVMRedirectionExec : public CBaseExec {
public:
    explicit CKVMRedirectionExec(const pelk::KVMRedirectionHandle& handle);

    // The first command word of the thread's command.
    int run();
    int startKvm(const std::string& word);
    int startSession(std::int32_t instance, bool connectOnly, bool boot, bool winRE, const std::string& word);
    // The viewer of the kind and what it needs on this machine, checked
    // before the start changes anything; 0 with `plan` filled, else -1 after
    // saying why. `begun`: the viewer's check run begun with the start
    // (beginViewerCheck), may be null.
    int prepareViewerForKvmKind(const KVMLaunchTarget& target, KVMLaunchPlan& plan,
                                std::unique_ptr<LumikonCheckRun> begun = nullptr);
    std::string findKvmSshKeyFile();
    int prepareViewer(const std::string& keyFile, const KVMLaunchTarget& target, KVMLaunchPlan& plan,
                      std::unique_ptr<LumikonCheckRun> begun = nullptr);
    int prepareConnect(const KVMLaunchTarget& target, KVMLaunchPlan& plan);
    int enable();
    int disable();
    int enableWinRE();
    int stopWinRE();

private:
    bool verbose() const { return verboseLevel_ != 0; }
    // Lumikon's check run for a session with the host of `connection`,
    // begun before the exchanges that tell the viewer; null in certificate mode.
    std::unique_ptr<LumikonCheckRun> beginViewerCheck(pelk::IClient& connection);
    void printProtocol();

    std::int32_t kvmKind_ = 0;
    KVMRelaySettings relay_;
    pelk::KVMRedirectionHandle kvmHandle_;
};

}  // namespace vantrel
