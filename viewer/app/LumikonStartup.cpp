#include "viewer/app/LumikonStartup.h"

#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <memory>
#include <variant>

#include "redirection/LumikonCommandLine.h"
#include "viewer/app/CheckRunStarter.h"
#include "viewer/app/DisplayAvailability.h"
#include "viewer/app/LumikonWindow.h"
#include "viewer/app/PortalLaunch.h"
#include "viewer/app/StartRefusal.h"
#include "viewer/app/StartupOptions.h"
#include "viewer/app/StyleSheet.h"
#include "viewer/app/ViewerExitCodes.h"
#include "viewer/app/ViewerVersion.h"
#include "viewer/app/WebRequest.h"
#include "viewer/app/WindowTrial.h"
#include "viewer/log/Logger.h"
#include "viewer/rfb/RfbLog.h"

// Resources of a static library are registered by name, outside any namespace.
static void initLumikonResources() { Q_INIT_RESOURCE(lumikon); }

namespace lumikon {

namespace {

QString versionText() {
    return QStringLiteral("%1.%2").arg(QLatin1String(kViewerVersion), QLatin1String(kViewerBuild));
}

// What must be known before the application exists: whether -version needs
// a window at all, and whether this is a check run, whose platform start is
// reported. The parse that counts comes later, as for every option.
struct EarlyWords {
    bool version = false;
    bool check = false;
};

EarlyWords earlyWords(int argc, char** argv) {
    QCommandLineParser parser;
    registerViewerOptions(parser);
    const QCommandLineOption versionOption = parser.addVersionOption();
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    (void)parser.parse(arguments);
    return {parser.isSet(versionOption), parser.isSet(QStringLiteral("check"))};
}

// Started from a desktop, without a terminal to print on: only a box is seen.
bool versionNeedsBox() { return !isatty(STDOUT_FILENO) && !isatty(STDERR_FILENO) && !platformIsHeadless(); }

// A window-less application where no window can be opened (or none is
// needed): the version still answers, and a session is refused cleanly.
std::unique_ptr<QCoreApplication> makeApplication(int& argc, char** argv, EarlyWords early) {
    const bool version = early.version;
    const bool needsWindow = !version || versionNeedsBox();
    if (!needsWindow || !displayLooksUsable()) return std::make_unique<QCoreApplication>(argc, argv);
    if (early.check && !version) {
        // The start that asked waits for the display from here.
        std::printf("%s\n", vantrel::kLumikonCheckDisplayLine);
        std::fflush(stdout);
    }
    const GuiStart kind = version ? GuiStart::version : early.check ? GuiStart::check : GuiStart::session;
    const GuiStartGuard guard(version ? 0 : kNoDisplayExitCode, kind);
    // The platform and its display are the GUI application's; the widgets'
    // style and fonts, which a check run never shows, are not opened for it.
    if (early.check && !version) return std::make_unique<QGuiApplication>(argc, argv);
    return std::make_unique<QApplication>(argc, argv);
}

// A check run's verdict is all it leaves: Qt's teardown of the platform
// would start fontconfig only to end it (a tenth of a second), and nothing
// of the run is kept.
[[noreturn]] void endCheckRun(int exitCode) {
    closeLog();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

// The line needs no display: it is out before the display is reached for,
// which may never answer.
void printVersionLine(const QString& versionLine) {
    std::fputs(versionLine.toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

// The box, where one is wanted (the line is out already).
int showVersion() {
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        // A platform with no screen would abort at the box, one that makes no
        // window of its kind would crash there or hang with nothing shown;
        // as for a refusal, its input stack is not torn down.
        if (platformOpensNoScreen()) endCheckRun(0);
        if (!windowTrialRefusal({0, false}).isEmpty()) endCheckRun(0);
        QMessageBox::information(nullptr, QApplication::applicationDisplayName(),
                                 QApplication::applicationDisplayName() + QLatin1Char(' ') +
                                     QApplication::applicationVersion(),
                                 QMessageBox::Ok);
    }
    closeLog();
    return 0;
}

// The check run went as far as its start goes without connecting: the
// session could start here.
int passCheckRun() {
    rfbLogInfo(QStringLiteral("Check run: the session could start here."));
    return kSessionEndedExitCode;
}

int refuseWithoutDisplay() {
    std::fprintf(stderr, "%s\n", noDisplayMessage().toLocal8Bit().constData());
    rfbLogError(noDisplayMessage());
    closeLog();
    return kNoDisplayExitCode;
}

// Qt makes the application on a platform that found no screen, and aborts
// at the first window; or on one whose windows are not of the viewer's kind,
// where it would show nothing or crash: the check run and the session are
// refused here with `message`. The platform's input stack was started for a
// window that never came, and nothing of it is worth tearing down.
[[noreturn]] void refuseWithoutScreen(const QString& message) {
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    rfbLogError(message);
    endCheckRun(kNoDisplayExitCode);
}

int runWindow(const SessionValues& session) {
    Lumikon window(session.encoding);
    window.startSession(session);
    window.show();
    int result = QApplication::exec();
    if (result == kSessionEndedExitCode && window.closedBeforeSession()) {
        result = refuseStart(kClosedBeforeSessionExitCode, QStringLiteral("KVM session closed before it began."),
                             QStringLiteral("the window was closed before the KVM session with %1:%2 began: no "
                                            "session was opened")
                                 .arg(session.host)
                                 .arg(session.port));
    }
    closeLog();
    return result;
}

// The start once the application exists: the version, the refusals, then
// the portal's road or the command line's, and the window (a check run ends
// before it). The exit code.
int runStart(QCoreApplication& app, bool check, const QString& launchArgument) {
    QCommandLineParser parser;
    registerViewerOptions(parser);
    const QCommandLineOption versionOption = parser.addVersionOption();
    // Lives until the end on every road: the outside viewer's session and
    // its token refresh belong to it.
    WebRequest webRequest;
    rfbLogInfo(QStringLiteral("Norvex KVM Viewer logging started."));
    rfbLogInfo(QStringLiteral("Version: %1.%2").arg(QLatin1String(kViewerVersion), QLatin1String(kViewerBuild)));
    const QString joinedArguments = QApplication::arguments().join(QLatin1Char(' '));
    const QString programFolder = QApplication::applicationDirPath();
    // Unknown options and missing values are neither reported nor fatal.
    (void)parser.parse(QApplication::arguments());
    if (parser.isSet(versionOption)) return showVersion();
    if (qobject_cast<QGuiApplication*>(&app) == nullptr) return refuseWithoutDisplay();
    if (platformOpensNoScreen()) refuseWithoutScreen(noScreenMessage(QGuiApplication::platformName()));
    if (const QString refused = windowTrialRefusal({kNoDisplayExitCode, true}); !refused.isEmpty()) {
        refuseWithoutScreen(refused);
    }

    if (const std::optional<int> refused = refuseOptionWordValues(parser)) return *refused;
    auto chosen = chooseAuthMode(parser, SessionValues{});
    if (const int* exitCode = std::get_if<int>(&chosen)) return *exitCode;
    SessionValues session = std::get<SessionValues>(std::move(chosen));

    std::variant<SessionValues, int> gathered;
    if (parser.isSet(QStringLiteral("JSON"))) {
        // The launch argument is read from the portal: a check run asks nobody.
        if (check) return passCheckRun();
        gathered = startPortalLaunch(webRequest, launchArgument, std::move(session), programFolder);
    } else {
        rfbLogInfo(QStringLiteral("Comand line Arguments: %1").arg(joinedArguments));
        gathered = gatherCommandLineSession(parser, std::move(session));
    }
    if (const int* exitCode = std::get_if<int>(&gathered)) return *exitCode;
    if (check) return passCheckRun();
    if (const QString styleSheet = loadStyleSheet(programFolder); !styleSheet.isEmpty())
        qobject_cast<QApplication*>(&app)->setStyleSheet(styleSheet);
    return runWindow(std::get<SessionValues>(gathered));
}

}  // namespace

int runLumikon(int argc, char** argv, QString launchArgument) {
    makeLogFileName();
    initLumikonResources();
    QApplication::setApplicationVersion(versionText());
    const EarlyWords early = earlyWords(argc, argv);
    if (early.check && !early.version) endWithStarter();
    if (early.version) {
        printVersionLine(QFileInfo(QString::fromLocal8Bit(argv[0])).fileName() + QLatin1Char(' ') + versionText() +
                         QLatin1Char('\n'));
    }
    const std::unique_ptr<QCoreApplication> app = makeApplication(argc, argv, early);
    const int exitCode = runStart(*app, early.check, launchArgument);
    if (early.check && !early.version) endCheckRun(exitCode);
    return exitCode;
}

}  // namespace lumikon
