#include "viewer/app/PortalLaunch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include "platform/ControlCharacter.h"
#include "platform/Interruption.h"
#include "viewer/app/StartRefusal.h"
#include "viewer/app/StartupOptions.h"
#include "viewer/log/Logger.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {

int runOutsideViewer(WebRequest& request) {
    rfbLogInfo(QStringLiteral("External viewer detected, starting event loop before launch"));
    // The launch relies on the running loop for the session's end.
    QTimer::singleShot(0, [&request] { request.LaunchExternalViewer(); });
    const int result = QCoreApplication::exec();
    closeLog();
    // Ended from outside while the viewer ran: the viewer and its hand-over
    // are gone by now, and the program ends by the same signal.
    platform::endIfInterrupted();
    return result;
}

qint32 portalEncoding(const QString& name) { return name == QLatin1String("raw") ? 0 : 9; }

bool resolvePortalKey(const WebRequest& request, const QString& programFolder, SessionValues& session) {
    if (session.keyFromStore) {
        rfbLogInfo(QStringLiteral("Key provided via certificate store; skipping key file."));
        return true;
    }
    session.keyPath = WebRequest::certFilePath(programFolder, request.sshKeyFileName);
    if (session.keyPath.isEmpty() || !QFileInfo::exists(session.keyPath)) {
        // The reason goes to standard error as well, where a terminal would obey a control in the name.
        refuseStart(kKeyFileMissingExitCode,
                    QStringLiteral("KVMSSHKey does not exist in the path provided. Error code: %1")
                        .arg(kKeyFileMissingExitCode),
                    QStringLiteral("the key file \"%1\" named by the launch argument does not exist in the certs "
                                   "folder")
                        .arg(QString::fromStdString(
                            platform::escapeControlCharacters(request.sshKeyFileName.toStdString()))));
        return false;
    }
    rfbLogInfo(QStringLiteral("KVM SSH Key path: %1").arg(session.keyPath));
    return true;
}

void applyPortalRelay(const WebRequest& request, const QString& programFolder, SessionValues& session) {
    if (!request.veskValid) return;
    session.relay.server = request.veskServer;
    session.relay.port = QString::number(request.veskPort);
    session.relay.certificateFile = WebRequest::certFilePath(programFolder, request.veskCertFileName);
    session.relay.keyFile = WebRequest::certFilePath(programFolder, request.veskKeyFileName);
    session.relay.caFile = WebRequest::certFilePath(programFolder, request.veskCAFileName);
    rfbLogInfo(QStringLiteral("VESK server details are present. Connecting through cloud"));
    session.relayed = true;
}

}  // namespace

std::variant<SessionValues, int> startPortalLaunch(WebRequest& request, const QString& launchArgument,
                                                   SessionValues session, const QString& programFolder) {
    rfbLogInfo(QStringLiteral("JSON input provided Launching viewer for Vokt"));
    // No elevation step: Linux has no elevated relaunch, and the relaunch
    // would put the whole argument, secrets and all, on another command line.
    rfbLogInfo(QStringLiteral("Parsing JSON arguments for Vokt connection"));
    request.programFolder = programFolder;
    const qint32 type = request.parseJsonArguments(launchArgument);
    if (type != BuiltIn && type != Unknown) return runOutsideViewer(request);
    if (request.remoteHost.isEmpty()) {
        return refuseStart(kBadArgumentsExitCode, QStringLiteral("Hostname is missing in JSON argument list"),
                           QStringLiteral("the launch argument (-JSON) names no host"));
    }
    session.host = request.remoteHost;
    session.encoding = portalEncoding(request.encoding);
    if (!resolvePortalKey(request, programFolder, session)) return kKeyFileMissingExitCode;
    applyPortalRelay(request, programFolder, session);
    session.port = 22;
    return session;
}

}  // namespace lumikon
