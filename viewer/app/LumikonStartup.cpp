#include "viewer/app/LumikonStartup.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <variant>

#include "viewer/app/LumikonWindow.h"
#include "viewer/app/PortalLaunch.h"
#include "viewer/app/StartupOptions.h"
#include "viewer/app/ViewerVersion.h"
#include "viewer/app/WebRequest.h"
#include "viewer/log/Logger.h"
#include "viewer/rfb/RfbLog.h"

// Resources of a static library are registered by name, outside any namespace.
static void initLumikonResources() { Q_INIT_RESOURCE(lumikon); }

namespace lumikon {

namespace {

void applyStyleSheet(QApplication& app, const QString& programFolder) {
    const QString path = programFolder + QStringLiteral("/Style.qss");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        rfbLogError(QStringLiteral("Unable to load %1").arg(path));
        return;
    }
    app.setStyleSheet(QString::fromLatin1(file.readAll()));
}

int showVersion() {
    QMessageBox::information(nullptr, QApplication::applicationDisplayName(),
                             QApplication::applicationDisplayName() + QLatin1Char(' ') +
                                 QApplication::applicationVersion(),
                             QMessageBox::Ok);
    closeLog();
    return 0;
}

int runWindow(const SessionValues& session) {
    Lumikon window(session.encoding);
    window.startSession(session);
    window.show();
    const int result = QApplication::exec();
    closeLog();
    return result;
}

}  // namespace

int runLumikon(int argc, char** argv) {
    makeLogFileName();
    initLumikonResources();
    QCommandLineParser parser;
    registerViewerOptions(parser);
    QApplication::setApplicationVersion(
        QStringLiteral("%1.%2").arg(QLatin1String(kViewerVersion), QLatin1String(kViewerBuild)));
    const QCommandLineOption versionOption = parser.addVersionOption();
    QApplication app(argc, argv);
    // Lives until the end on every road: the outside viewer's session and
    // its token refresh belong to it.
    WebRequest webRequest;
    rfbLogInfo(QStringLiteral("Norvex KVM Viewer logging started."));
    rfbLogInfo(QStringLiteral("Version: %1.%2").arg(QLatin1String(kViewerVersion), QLatin1String(kViewerBuild)));
    const QString joinedArguments = QApplication::arguments().join(QLatin1Char(' '));
    const QString programFolder = QApplication::applicationDirPath();
    // Unknown options and missing values are neither reported nor fatal.
    (void)parser.parse(QApplication::arguments());
    const QString launchArgument = parser.value(QStringLiteral("JSON"));
    hideLaunchArgument(argc, argv);
    if (parser.isSet(versionOption)) return showVersion();

    auto chosen = chooseAuthMode(parser, SessionValues{});
    if (const int* exitCode = std::get_if<int>(&chosen)) return *exitCode;
    SessionValues session = std::get<SessionValues>(std::move(chosen));

    std::variant<SessionValues, int> gathered;
    if (parser.isSet(QStringLiteral("JSON"))) {
        gathered = startPortalLaunch(webRequest, launchArgument, std::move(session), programFolder);
    } else {
        rfbLogInfo(QStringLiteral("Comand line Arguments: %1").arg(joinedArguments));
        gathered = gatherCommandLineSession(parser, std::move(session));
    }
    if (const int* exitCode = std::get_if<int>(&gathered)) return *exitCode;
    applyStyleSheet(app, programFolder);
    return runWindow(std::get<SessionValues>(gathered));
}

}  // namespace lumikon
