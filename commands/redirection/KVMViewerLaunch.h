// What the text-mode and JSON-mode KVM starts share: where the viewer
// programs are, their exact command lines (the viewer application reads
// them), the checks of what the viewer needs on this machine, made before
// the managed system is touched, starting one once the system is ready and
// reading its exit code, and the log sinks through which the start sequence
// reports. The two modes differ only in where their messages go, so the
// launch takes an output.
#pragma once

#include "commands/redirection/KVMRedirectionRecord.h"
#include "redirection/LumikonCheckRun.h"
#include "wsman/IClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vantrel {

// The session's relay options, copied from -r, -rp, -rc, -rk, -rca when -r is given.
struct KVMRelaySettings {
    bool relayed = false;
    std::string server;
    std::string port;
    std::string certFile;
    std::string keyFile;
    std::string caFile;
};

// Where a launch's messages go: standard output and error, or the log.
class KVMLaunchOutput {
public:
    virtual ~KVMLaunchOutput() = default;
    virtual void info(const std::string& text) = 0;
    virtual void error(const std::string& text) = 0;
    // Said, and the launch goes on.
    virtual void warning(const std::string& text) = 0;
    // "Command: ", "waiting for pid " and exit lines, shown only when verbose.
    virtual void detail(const std::string& text) = 0;
};

// What a start undoes when no viewer session follows it (the viewer is
// missing, cannot start or fails, or the start is interrupted): the access
// point it enabled is disabled again. Nothing for "connect", which enabled
// nothing.
std::function<void()> kvmStartUndo(pelk::IClient& connection, std::int32_t instance, bool connectOnly, bool verbose);

// Print to the console (text mode) / write to the process log (JSON mode).
KVMLaunchOutput& textKvmLaunchOutput(bool verbose);
KVMLaunchOutput& jsonKvmLaunchOutput(bool verbose);

// The sinks of the KVM log streams: text mode prints (progress pieces on
// standard error, each step's line ended there; an information or error line
// first ends a step's line still open), JSON mode writes the process log.
void textKvmLogSink(unsigned char level, const char* text);
void jsonKvmLogSink(unsigned char level, const char* text);
// The sink of a job wait's notice during a text-mode start: the notice goes
// to standard error as written, on a line of its own (a step's line still
// open is ended first).
void textKvmJobWaitSink(unsigned char level, const char* text);
// The error lines the JSON sink took on this thread since the last call, one
// a line: what text mode prints of a start that failed, for its JSON answer.
std::string takeJsonKvmErrors();

// The viewer program of text mode: "bin/Lumikon" below the installation path
// the registry holds (the 32-bit view first). Empty when neither key holds it.
std::string kvmViewerPathFromRegistry();
// The legacy viewer beside vantrel.
std::string kvmConnectPath();

// The words after the program path. Certificate mode when `keyFile` is empty.
std::vector<std::string> lumikonArguments(const std::string& keyFile, const std::string& host,
                                          const KVMRelaySettings& relay, bool jsonOrder);
std::vector<std::string> kvmConnectArguments(const std::string& host, bool jsonForm);

// Why `host`, which a KVM start of `kind` hands its viewer (or an agent's),
// may not go onto a command line, checked before anything is enabled: the
// legacy viewer's (kind 1) is an address the managed system gave, judged by
// the rule of every host from outside (ManagedSystemValue.h) in the word
// kvmConnectArguments(host, jsonForm) puts it in; the others' is this
// command's own -h. Empty when it may.
std::string kvmHostRefusal(std::int32_t kind, const std::string& host, bool jsonForm);

// The viewer in certificate mode (-a cert): it has no SSH backend that
// authenticates with a certificate, so no session can follow.
inline constexpr const char* kKvmCertificateAuthUnavailable =
    "Error: KVM redirection cannot authenticate with a certificate: certificate authentication of the viewer is "
    "not available in this build";

// A viewer start whose local prerequisites were found in place: run once the
// managed system is ready.
struct KVMLaunchPlan {
    // NorvexKVMConnect, whose exit code is only reported.
    bool legacy = false;
    std::string program;
    std::vector<std::string> words;
    // Where the viewer connects, for its failure messages.
    std::string host;
};

// Said when the viewer program `program`, which exists, cannot be started
// here (named `name` in the text: "KVM Viewer", "Norvex KVM Connect");
// empty when it can.
std::string kvmProgramRunRefusal(const std::string& name, const std::string& program);

// What the viewer `program` needs here to run `words` (the command line the
// start hands it) for a session with `host`, checked before the managed
// system is touched: the key file (key mode, `keyFile` not empty) that no
// other user may change (a warning when others may read it), a known-hosts
// file of the viewer's (in HOME or its installation) that may be trusted,
// `words` by the viewer's own rules (redirection/LumikonCommandLine.h), and
// then the viewer's answer to its check run with `words`
// (redirection/LumikonCheckRun.h): the program started by the system, its
// Qt platform loaded, its display opened. False after saying why through
// `output`.
// `begun` (may be null) is a check run begun earlier (beginLumikonCheck):
// its verdict is taken when its program and words are these.
bool checkLumikonPrerequisites(const std::string& program, const std::vector<std::string>& words,
                               const std::string& keyFile, const std::string& host, KVMLaunchOutput& output,
                               std::unique_ptr<LumikonCheckRun> begun = nullptr);

// The viewer's check run begun as a KVM start begins, before its exchanges
// with the managed system, so that the viewer's loading overlaps them: the
// viewer `program` with the command line a session with `host` would hand it
// (key mode, lumikonArguments). Null where none can be begun (no program
// there, no key file). A start whose viewer turns out to be another ends it.
std::unique_ptr<LumikonCheckRun> beginLumikonCheck(const std::string& program, const std::string& keyFile,
                                                   const std::string& host, const KVMRelaySettings& relay,
                                                   bool jsonOrder);

// Starts the viewer and waits for it. 0 only for exit code 0; every other
// code says its own reason (viewer/README.md lists them: 1 no display, 2 the
// key file missing, 3 its arguments, 4 the connection, 5 no certificate
// authentication, 6 closed by its user before its session began; any other
// code is named); a program that cannot be
// started gives -1 at once, with the reason.
int runLumikon(const std::string& program, std::vector<std::string> words, const std::string& host,
               KVMLaunchOutput& output);
// The legacy viewer's exit code is reported, never judged.
int runKvmConnect(const std::string& program, std::vector<std::string> words, KVMLaunchOutput& output);
int runKvmLaunchPlan(const KVMLaunchPlan& plan, KVMLaunchOutput& output);

}  // namespace vantrel
