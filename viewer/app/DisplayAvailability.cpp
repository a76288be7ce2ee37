#include "viewer/app/DisplayAvailability.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <QVulkanInstance>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "viewer/app/DisplayAnswerWatch.h"
#include "viewer/app/PlatformStartReport.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {

bool isSet(const char* name) { return !qEnvironmentVariableIsEmpty(name); }

// One entry of QT_QPA_PLATFORM: a plugin name, optionally followed by
// ":arguments"; entries are tried in order, separated by ';'.
QStringList platformNames() {
    QStringList names;
    const QStringList entries = qEnvironmentVariable("QT_QPA_PLATFORM").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& entry : entries) names.append(entry.section(QLatin1Char(':'), 0, 0).trimmed());
    return names;
}

bool platformCanStart(const QString& name) {
    if (name == QLatin1String("xcb")) return isSet("DISPLAY");
    if (name.startsWith(QLatin1String("wayland"))) return isSet("WAYLAND_DISPLAY");
    return true;
}

// Where the platform looks for its server, for a late display's reason: the
// variables of those named that are set.
QString displayNames() {
    QStringList names;
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        if (isSet(name)) names.append(QLatin1String(name) + QLatin1Char(' ') + qEnvironmentVariable(name));
    }
    return names.join(QStringLiteral(", "));
}

struct GuardState {
    int exitCode = 1;
    QtMessageHandler previous = nullptr;
    std::unique_ptr<PlatformStartReport> report;
    std::unique_ptr<DisplayAnswerWatch> watch;
    // Taken by the one who ends the process and never given back: Qt's
    // failure and the watch's at once print one reason.
    std::mutex ending;
};
GuardState guardState;

// The text of noDisplayMessage, without its full stop.
QString noDisplayText() {
    return QStringLiteral("Lumikon: no display to show the viewer on (set DISPLAY or WAYLAND_DISPLAY to a running "
                          "display server)");
}

// The display server has not answered: the start (a session, the version's
// box) ends as when Qt cannot open the display, its reason on the same line.
// Runs on the watch's thread while Qt's start still waits; nothing of Qt is
// touched.
[[noreturn]] void endUnanswered(const QString& reason) {
    guardState.ending.lock();
    const QString line = noDisplayText() + QStringLiteral(": ") + reason + QLatin1Char('.');
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    rfbLogError(line);
    std::_Exit(guardState.exitCode);
}

// Qt calls its pre-routines on the main thread once the application's
// platform is made (the display opened and its first answer read), before the
// fonts and the style: from there on the time is the viewer's own, and a slow
// font cache must not pass for a display that does not answer.
void displayAnswered() {
    if (guardState.watch) guardState.watch->stop();
}

void onStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (guardState.report) {
        if (type == QtFatalMsg) guardState.report->fail(message);
        // Its standard error is kept for the reason: the chatter stays out.
        if (type == QtWarningMsg || type == QtCriticalMsg) guardState.report->note(message);
        return;
    }
    if (type != QtFatalMsg) {
        if (guardState.previous) {
            guardState.previous(type, context, message);
        } else {
            std::fprintf(stderr, "%s\n", qFormatLogMessage(type, context, message).toLocal8Bit().constData());
        }
        return;
    }
    guardState.ending.lock();
    std::fprintf(stderr, "%s\n%s\n", message.toLocal8Bit().constData(), noDisplayMessage().toLocal8Bit().constData());
    std::fflush(stderr);
    // Qt's own state is half built; nothing of it may run on the way out.
    std::_Exit(guardState.exitCode);
}

}  // namespace

bool displayLooksUsable() {
    const QStringList names = platformNames();
    if (names.isEmpty()) return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
    for (const QString& name : names) {
        if (platformCanStart(name)) return true;
    }
    return false;
}

bool platformIsHeadless() {
    const QStringList names = platformNames();
    return !names.isEmpty() && (names.first() == QLatin1String("offscreen") || names.first() == QLatin1String("minimal"));
}

QString noDisplayMessage() { return noDisplayText() + QLatin1Char('.'); }

QString noScreenMessage(const QString& platformName) {
    // No display variable is missing here: the hint of noDisplayText would mislead.
    return QStringLiteral("Lumikon: no display to show the viewer on: its platform plugin opens no screen "
                          "(QT_QPA_PLATFORM %1).")
        .arg(platformName);
}

bool platformOpensNoScreen() {
    if (QGuiApplication::primaryScreen() == nullptr) return true;
#if QT_CONFIG(vulkan)
    // The instance is made as the first window would make it.
    if (QGuiApplication::platformName() == QLatin1String("vkkhrdisplay")) {
        QVulkanInstance instance;
        return !instance.create();
    }
#endif
    return false;
}

GuiStartGuard::GuiStartGuard(int exitCode, GuiStart kind) {
    guardState.exitCode = exitCode;
    if (kind == GuiStart::check) guardState.report = std::make_unique<PlatformStartReport>(exitCode, displayNames());
    // The headless platforms have no server to wait for.
    if (kind != GuiStart::check && !platformIsHeadless()) {
        guardState.watch = std::make_unique<DisplayAnswerWatch>(displayNames(), endUnanswered);
        qAddPreRoutine(displayAnswered);
    }
    guardState.previous = qInstallMessageHandler(onStartMessage);
}

GuiStartGuard::~GuiStartGuard() {
    guardState.watch.reset();
    qInstallMessageHandler(guardState.previous);
    guardState.report.reset();
}

}  // namespace lumikon
