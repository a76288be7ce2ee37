/*
 * Runs PuTTY or the legacy viewer as a child process and blocks the calling thread until it ends.
 * For PuTTY the order matters: the protocol is checked, the password file is made, the password is
 * written into it, and only then is the argument vector built and the program started. Both
 * launches end in runToEnd, whose result tells whether the program started, not how it fared.
 */
#include "viewer/app/OutsideViewerLaunchers.h"

#include <QString>
#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

#include "redirection/ChildProcess.h"
#include "redirection/CommandLine.h"
#include "redirection/PasswordFile.h"
#include "viewer/app/StartRefusal.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {

// Starts the program and waits for it; false when it did not start.
bool runToEnd(std::vector<std::string> arguments, const char* name) {
    // Copied before the move below empties the vector, because the failure message still needs the
    // name.
    const QString program = QString::fromStdString(arguments.front());
    vantrel::ChildProcess child{std::move(arguments)};
    if (vantrel::launchProcess(child) == -1) {
        rfbLogError(QStringLiteral("%1 could not be started: %2 (%3)")
                        .arg(QLatin1String(name), program, QString::fromStdString(vantrel::launchFailureText(child))));
        return false;
    }
    rfbLogInfo(QStringLiteral("%1 launched with process ID: %2").arg(QLatin1String(name)).arg(child.processId));
    // Blocks until the child ends. The code is only logged, so a program that ends with an error
    // still counts as a run.
    const std::uint32_t code = vantrel::waitProcess(child);
    rfbLogInfo(QStringLiteral("%1 exited with code: %2").arg(QLatin1String(name)).arg(code));
    return true;
}

}  // namespace

// The comparison is exact: "ssh" passes, "SSH" is refused.
bool puttyProtocolTaken(const std::string& protocol) {
    static constexpr std::array<std::string_view, 5> kPuttyProtocols{"ssh", "telnet", "rlogin", "raw", "serial"};
    if (std::find(kPuttyProtocols.begin(), kPuttyProtocols.end(), protocol) != kPuttyProtocols.end()) return true;
    rfbLogError(QStringLiteral("Putty could not be started: unknown protocol %1")
                    .arg(QString::fromStdString(protocol)));
    return false;
}

// With protocol "ssh", port "22" and user "ann" this gives program, -ssh, -P, 22, host, -l, ann. A
// switch and its value are separate elements.
std::vector<std::string> puttyArguments(const PuttyLaunch& launch, const std::string& passwordFile) {
    std::vector<std::string> arguments{launch.program, "-" + launch.protocol, "-P", launch.port, launch.host};
    if (!launch.userName.empty()) arguments.insert(arguments.end(), {"-l", launch.userName});
    if (!passwordFile.empty()) arguments.insert(arguments.end(), {"-pwfile", passwordFile});
    return arguments;
}

bool preparePuttyPasswordFile(PuttyLaunch& launch) {
    // A second call finds the file and does nothing, so runPutty can call this whether or not the
    // launch already did.
    if (launch.password.empty() || launch.passwordFile) return true;
    auto file = std::make_unique<vantrel::PasswordFile>();
    if (file->path().empty()) {
        // The log may be what TMPDIR cannot hold: the reason goes to standard error too.
        const QString reason = QStringLiteral("Putty could not be started: ") + QString::fromStdString(file->refusal());
        refuseStart(kConnectionFailedExitCode, reason, reason);
        return false;
    }
    // Handed over only once it has a path; after a refusal the launch holds no file.
    launch.passwordFile = std::move(file);
    return true;
}

bool runPutty(PuttyLaunch& launch) {
    if (!puttyProtocolTaken(launch.protocol)) return false;
    if (!preparePuttyPasswordFile(launch)) return false;
    // Gone, overwritten, once PuTTY has ended.
    const std::unique_ptr<vantrel::PasswordFile> passwordFile = std::move(launch.passwordFile);
    // The password is written only now, just before the start. On failure the local owner drops
    // the file on return.
    if (passwordFile && !passwordFile->write(launch.password)) {
        rfbLogError(QStringLiteral("Putty could not be started: ") + QString::fromStdString(passwordFile->refusal()));
        return false;
    }
    // An empty path makes puttyArguments leave out -pwfile.
    std::vector<std::string> arguments =
        puttyArguments(launch, passwordFile ? passwordFile->path().string() : std::string());
    rfbLogDebug("Putty command: %s");
    return runToEnd(std::move(arguments), "Putty");
}

bool runLegacyViewer(const std::string& program, const std::string& host) {
    std::vector<std::string> arguments{program, "-h", host};
    rfbLogInfo(QStringLiteral("NorvexKVMConnect command: %1")
                   .arg(QString::fromStdString(vantrel::joinCommandLine(arguments))));
    return runToEnd(std::move(arguments), "NorvexKVMConnect");
}

}  // namespace lumikon
