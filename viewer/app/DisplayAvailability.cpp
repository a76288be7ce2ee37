#include "viewer/app/DisplayAvailability.h"

#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "viewer/app/PlatformStartReport.h"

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

// Where the platform looks for its server, for a check run's reason: the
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
    QByteArray standardOutput;
    QtMessageHandler previous = nullptr;
    std::unique_ptr<PlatformStartReport> report;
};
GuardState guardState;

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
    std::fputs(guardState.standardOutput.constData(), stdout);
    std::fflush(stdout);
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

QString noDisplayMessage() {
    return QStringLiteral("Lumikon: no display to show the viewer on (set DISPLAY or WAYLAND_DISPLAY to a running display server).");
}

GuiStartGuard::GuiStartGuard(int exitCode, const QString& standardOutput, bool checkRun) {
    guardState.exitCode = exitCode;
    guardState.standardOutput = standardOutput.toLocal8Bit();
    if (checkRun) guardState.report = std::make_unique<PlatformStartReport>(exitCode, displayNames());
    guardState.previous = qInstallMessageHandler(onStartMessage);
}

GuiStartGuard::~GuiStartGuard() {
    qInstallMessageHandler(guardState.previous);
    guardState.report.reset();
}

}  // namespace lumikon
