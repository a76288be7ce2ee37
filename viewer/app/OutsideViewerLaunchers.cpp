#include "viewer/app/OutsideViewerLaunchers.h"

#include <QString>
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "redirection/ChildProcess.h"
#include "redirection/CommandLine.h"
#include "redirection/PasswordFile.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {

// Starts the program and waits for it; false when it did not start.
bool runToEnd(std::vector<std::string> arguments, const char* name) {
    const QString program = QString::fromStdString(arguments.front());
    vantrel::ChildProcess child{std::move(arguments)};
    if (vantrel::launchProcess(child) == -1) {
        rfbLogError(QStringLiteral("%1 could not be started: %2 (%3)")
                        .arg(QLatin1String(name), program, QString::fromStdString(vantrel::launchFailureText(child))));
        return false;
    }
    rfbLogInfo(QStringLiteral("%1 launched with process ID: %2").arg(QLatin1String(name)).arg(child.processId));
    const std::uint32_t code = vantrel::waitProcess(child);
    rfbLogInfo(QStringLiteral("%1 exited with code: %2").arg(QLatin1String(name)).arg(code));
    return true;
}

}  // namespace

bool puttyProtocolTaken(const std::string& protocol) {
    static constexpr std::array<std::string_view, 5> kPuttyProtocols{"ssh", "telnet", "rlogin", "raw", "serial"};
    if (std::find(kPuttyProtocols.begin(), kPuttyProtocols.end(), protocol) != kPuttyProtocols.end()) return true;
    rfbLogError(QStringLiteral("Putty could not be started: unknown protocol %1")
                    .arg(loggedValue(QString::fromStdString(protocol))));
    return false;
}

std::vector<std::string> puttyArguments(const PuttyLaunch& launch, const std::string& passwordFile) {
    std::vector<std::string> arguments{launch.program, "-" + launch.protocol, "-P", launch.port, launch.host};
    if (!launch.userName.empty()) arguments.insert(arguments.end(), {"-l", launch.userName});
    if (!passwordFile.empty()) arguments.insert(arguments.end(), {"-pwfile", passwordFile});
    return arguments;
}

bool runPutty(const PuttyLaunch& launch) {
    if (!puttyProtocolTaken(launch.protocol)) return false;
    std::optional<vantrel::PasswordFile> passwordFile;
    if (!launch.password.empty()) {
        passwordFile.emplace(launch.password);
        if (passwordFile->path().empty()) {
            rfbLogError(QStringLiteral("Putty could not be started: the password file could not be written"));
            return false;
        }
    }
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
