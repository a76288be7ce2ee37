// The kvmredirection target: show, enable, disable, enablewinrekvm,
// stopwinrekvm and the start words on the access point the path word
// selects. With JSON output a start answers with the viewer's details (and
// starts the viewer unless an agent asked); in text mode the start words run
// CKVMRedirectionExec.
#pragma once

#include "cim/core/KVMRedirectionHandle.h"
#include "commands/TargetJsonIo.h"
#include "commands/TargetStep.h"
#include "commands/redirection/KVMViewerLaunch.h"
#include "core/TargetVocabulary.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vantrel {

// Why a JSON start failed: `detail`, when set, is the answer's message (the
// viewer's or the consent's text); `reason` the lines text mode prints of it.
struct KvmStartFailure {
    std::string detail;
    std::string reason;
};

class CKVMRedirectionJsonIo : public CTargetJsonIo {
public:
    explicit CKVMRedirectionJsonIo(const pelk::KVMRedirectionHandle& handle);

    int executeThis() override;
    int enable();
    int disable();
    int enableWinRE();
    int stopWinRE();
    int startKvm(pelk::IClient& connection, const CCmdOption& options, const std::string& word);
    int startSession(pelk::IClient& connection, std::int32_t instance, bool connectOnly, bool boot, bool winRE,
                     bool agent, KvmStartFailure& failure);
    // As the text mode's: the viewer and what it needs here, checked before
    // the start changes anything; messages to the log and `output`.
    // `begun`: the viewer's check run begun with the start, may be null.
    int prepareViewerForKvmKind(const KVMLaunchTarget& target, KVMLaunchPlan& plan, KVMLaunchOutput& output,
                                std::unique_ptr<LumikonCheckRun> begun = nullptr);
    std::string findKvmSshKeyFile(KVMLaunchOutput& output);
    int prepareKvmViewer(const std::string& keyFile, const KVMLaunchTarget& target, KVMLaunchPlan& plan,
                         KVMLaunchOutput& output, std::unique_ptr<LumikonCheckRun> begun = nullptr);
    int prepareKvmConnect(const KVMLaunchTarget& target, KVMLaunchPlan& plan, KVMLaunchOutput& output);

private:
    int show();
    bool contextVerbose() const;
    // As the text mode's: Lumikon's check run for a session with the host of
    // `connection`, begun before the exchanges that tell the viewer.
    std::unique_ptr<LumikonCheckRun> beginViewerCheck(pelk::IClient& connection);

    std::int32_t kvmKind_ = 0;
    KVMRelaySettings relay_;
    pelk::KVMRedirectionHandle kvmHandle_;
};

// "KVM Redirection <word> failed".
std::string kvmCommandFailed(const std::string& word);

// The root's open step of a kvmredirection path word and "enumerate kvmredirection".
int openKVMRedirectionTarget(const TargetStep& step);
int enumerateKVMRedirections(TargetType type);

}  // namespace vantrel
