// The portal road with an outside viewer: start it on a detached wait
// thread, keep the token fresh while it runs, and at its end tell the portal
// and quit. Ctrl+C, a kill or a closed terminal while it runs ends the
// viewer, wipes and removes what was handed to it, and then ends the program
// by that signal.
#include <QCoreApplication>
#include <QMetaObject>
#include <QString>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

#include "platform/Interruption.h"
#include "viewer/app/LumikonWindow.h"
#include "viewer/app/OutsideViewerLaunchers.h"
#include "viewer/app/VncHandoverRuns.h"
#include "viewer/app/WebRequest.h"
#include "viewer/handover/LaunchValueChecks.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

void WebRequest::LaunchExternalViewer() {
    if (viewerType == BuiltIn) {
        rfbLogInfo(QStringLiteral("No external viewer to launch, continuing with Lumikon"));
        return;
    }
    if (viewerType != Putty && viewerType != LegacyViewer && viewerType != TvnViewer && viewerType != Brindo) {
        rfbLogError(QStringLiteral("Cannot launch unknown viewer type"));
        return;
    }
    ViewerLauncher launcher = launcherForType();
    // A refused launch value ends the session as a viewer that never started,
    // before the first token refresh.
    if (!launcher) {
        onViewerExited(webUrl, launchJson, false);
        return;
    }
    startTokenRefreshTimer();
    waitForViewerExit(std::move(launcher));
}

namespace {

// The values reach the program's command line, where PuTTY would take one
// beginning with "-" as a switch of its own (-proxycmd runs a command): a
// value that is not what its place asks for is refused. The value itself is
// not logged, as it may hold line ends.
bool launchValueAccepted(bool accepted, const char* what, const char* rule) {
    if (!accepted)
        rfbLogError(QStringLiteral("Rejected %1 from the launch argument: %2")
                        .arg(QLatin1String(what), QLatin1String(rule)));
    return accepted;
}

constexpr const char* kNotAHost = "not a host name or address";

bool puttyValuesAccepted(const QString& host, const QString& port, const QString& user) {
    return launchValueAccepted(isHostValue(host.toStdString()), "Putty host", kNotAHost) &&
           launchValueAccepted(isPortValue(port.toStdString()), "Putty port", "not a number from 1 to 65535") &&
           launchValueAccepted(user.isEmpty() || isUserNameValue(user.toStdString()), "Putty user name",
                               "it begins with \"-\" or holds a blank or a control character");
}

}  // namespace

ViewerLauncher WebRequest::launcherForType() {
    const QString folder = programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : programFolder;
    const OutsideViewerPaths programs = loadOutsideViewerPaths(folder.toStdString());
    if (viewerType == Putty) {
        const std::string protocol = puttyProtocol.toLower().toStdString();
        // Checked before the log names them: a refused value is logged as refused, never as taken.
        if (!puttyValuesAccepted(puttyHost, puttyPort, puttyUserName) || !puttyProtocolTaken(protocol)) return {};
        rfbLogInfo(QStringLiteral("Launching Putty with Host: %1, Port: %2, Protocol: %3")
                       .arg(puttyHost, puttyPort, puttyProtocol));
        rfbLogInfo(QStringLiteral("Putty path: %1").arg(QString::fromStdString(programs.putty)));
        auto launch = std::make_shared<PuttyLaunch>(PuttyLaunch{
            programs.putty, protocol, puttyPort.toStdString(), puttyHost.toStdString(),
            puttyUserName.toStdString(), platform::Secret(puttyPassword.toStdString())});
        if (!preparePuttyPasswordFile(*launch)) return {};
        return [launch] { return runPutty(*launch); };
    }
    if (viewerType == LegacyViewer) {
        rfbLogInfo(QStringLiteral("Launching C# viewer"));
        rfbLogInfo(QStringLiteral("NorvexKVMConnect path: %1").arg(QString::fromStdString(programs.legacyViewer)));
        if (!launchValueAccepted(isHostValue(remoteHost.toStdString()), "NorvexKVMConnect host", kNotAHost)) return {};
        return [program = programs.legacyViewer, host = remoteHost.toStdString()] {
            return runLegacyViewer(program, host);
        };
    }
    if (viewerType == TvnViewer) {
        rfbLogInfo(QStringLiteral("Launching TVNViewer"));
        auto session = std::make_shared<TvnLaunch>(
            TvnLaunch{remoteHost.toStdString(), port.toStdString(), platform::Secret(password.toStdString())});
        return [session, programs] { return runTvnViewer(*session, programs); };
    }
    rfbLogInfo(QStringLiteral("Launching Brindo directly"));
    return [host = remoteHost.toStdString(), programs] { return runBrindo(host, programs); };
}

namespace {

// Runs the outside viewer on the wait thread. SIGINT, SIGTERM and SIGHUP are
// only noted while it runs (their handler touches nothing of Qt's) and wake
// this thread's wait, which ends the viewer (SIGTERM, then SIGKILL after a
// bound); the run then unwinds, so the hand-over block or password file is
// wiped and removed before the program is told to end. Whether it started.
bool runInterruptible(const ViewerLauncher& launcher) {
    const platform::InterruptScope interruptible;
    try {
        return launcher();
    } catch (const platform::EInterrupted&) {
        return true;
    }
}

}  // namespace

void WebRequest::waitForViewerExit(ViewerLauncher launcher) {
    const QString url = webUrl;
    const QString launchText = launchJson;
    auto body = [this, url, launchText, launcher = std::move(launcher)] {
        const bool started = runInterruptible(launcher);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [this, url, launchText, started] { onViewerExited(url, launchText, started); }, Qt::QueuedConnection);
    };
    try {
        std::thread(std::move(body)).detach();
    } catch (const std::system_error& error) {
        // No thread, no viewer: end the session rather than wait for nothing.
        rfbLogError(
            QStringLiteral("The viewer-wait thread could not be started: %1").arg(QString::fromUtf8(error.what())));
        QMetaObject::invokeMethod(
            this, [this, url, launchText] { onViewerExited(url, launchText, false); }, Qt::QueuedConnection);
    }
}

void WebRequest::onViewerExited(const QString& url, const QString& launchText, bool started) {
    if (const int caught = platform::interruptSignal(); caught != 0) {
        // The session was ended from outside, not by the viewer: the loop
        // ends and the program with it, by that signal (runOutsideViewer).
        rfbLogInfo(QStringLiteral("The outside viewer was ended on signal %1").arg(caught));
        stopTokenRefreshTimer();
        QCoreApplication::exit(128 + caught);
        return;
    }
    if (!started) {
        // The portal is told a session ended only when one began.
        rfbLogError(QStringLiteral("The outside viewer did not start; no exit request is sent"));
        std::fprintf(stderr, "Lumikon: the outside viewer of the launch did not start (the viewer's log says why)\n");
        std::fflush(stderr);
    } else if (!url.isEmpty() && !launchText.isEmpty()) {
        rfbLogInfo(QStringLiteral("Viewer exited, sending POST request to web.url"));
        (void)SendPostRequestToUrl(launchText);
    }
    stopTokenRefreshTimer();
    // A viewer that never started (a refused launch value, a missing program)
    // is a failed start, as for the built-in viewer's first connection.
    QCoreApplication::exit(started ? 0 : kConnectionFailedExitCode);
}

}  // namespace lumikon
