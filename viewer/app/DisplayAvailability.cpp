#include "viewer/app/DisplayAvailability.h"

#include <QStringList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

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

struct GuardState {
    int exitCode = 1;
    QByteArray standardOutput;
    QtMessageHandler previous = nullptr;
};
GuardState guardState;

void onStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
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

GuiStartGuard::GuiStartGuard(int exitCode, const QString& standardOutput) {
    guardState.exitCode = exitCode;
    guardState.standardOutput = standardOutput.toLocal8Bit();
    guardState.previous = qInstallMessageHandler(onStartMessage);
}

GuiStartGuard::~GuiStartGuard() { qInstallMessageHandler(guardState.previous); }

}  // namespace lumikon
