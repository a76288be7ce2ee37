#include "viewer/app/WindowTrial.h"

#include <unistd.h>

#include <QByteArray>
#include <QGuiApplication>
#include <QStringList>
#include <QWindow>
#include <array>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "viewer/app/OneLineText.h"
#include "viewer/log/Logger.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {

// What a platform plugin's fault in making the window raises, abort()
// included (a library's own, or Qt's after a fatal message it did not say).
constexpr std::array<int, 5> kCrashSignals{SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

struct TrialState {
    WindowTrialEnd end;
    QString platform;
    std::mutex lock;
    QStringList said;
    QtMessageHandler previous = nullptr;
    // A line for each crash signal, made before the window: the handler
    // only writes one.
    std::array<QByteArray, kCrashSignals.size()> crashLines;
    std::array<struct sigaction, kCrashSignals.size()> previousActions{};
};
TrialState trial;

QString refusalLine(const QString& what, const QString& detail) {
    return QStringLiteral(
               "Lumikon: no display to show the viewer on: its platform plugin %1 (QT_QPA_PLATFORM %2): %3.")
        .arg(what, trial.platform, detail);
}

// Runs on the crashing thread: nothing but writes and the end.
extern "C" void onTrialCrash(int signalNumber) {
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
        if (kCrashSignals[i] != signalNumber || !trial.end.said) continue;
        const QByteArray& line = trial.crashLines[i];
        (void)!::write(STDERR_FILENO, line.constData(), static_cast<std::size_t>(line.size()));
    }
    ::_exit(trial.end.exitCode);
}

// Qt's words while the window is made are the platform's on it; a fatal one
// ends the process here, before Qt's abort.
void onTrialMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        const QString line = refusalLine(QStringLiteral("failed making a window"), oneLineText(message));
        if (trial.end.said) {
            std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
            rfbLogError(line);
        }
        closeLog();
        std::fflush(stderr);
        std::_Exit(trial.end.exitCode);
    }
    if (type == QtWarningMsg || type == QtCriticalMsg) {
        const std::lock_guard<std::mutex> guard(trial.lock);
        trial.said.append(oneLineText(message));
        return;
    }
    if (trial.previous) trial.previous(type, context, message);
}

void armCrashEnds() {
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
        const QString what = QStringLiteral("signal %1 (%2)")
                                 .arg(kCrashSignals[i])
                                 .arg(QString::fromLocal8Bit(::strsignal(kCrashSignals[i])));
        const QString line = refusalLine(QStringLiteral("crashed making a window"), what);
        trial.crashLines[i] = (line + QLatin1Char('\n')).toLocal8Bit();
        struct sigaction action{};
        action.sa_handler = onTrialCrash;
        sigemptyset(&action.sa_mask);
        ::sigaction(kCrashSignals[i], &action, &trial.previousActions[i]);
    }
}

void disarmCrashEnds() {
    for (std::size_t i = 0; i < kCrashSignals.size(); ++i) {
        ::sigaction(kCrashSignals[i], &trial.previousActions[i], nullptr);
    }
}

}  // namespace

QString windowTrialRefusal(WindowTrialEnd end) {
    trial.end = end;
    trial.platform = QGuiApplication::platformName();
    trial.said.clear();
    armCrashEnds();
    trial.previous = qInstallMessageHandler(onTrialMessage);
    bool made = false;
    {
        // What every widget window is made as; never shown.
        QWindow window;
        window.setSurfaceType(QSurface::RasterSurface);
        window.create();
        made = window.handle() != nullptr;
    }
    qInstallMessageHandler(trial.previous);
    disarmCrashEnds();
    const std::lock_guard<std::mutex> guard(trial.lock);
    if (made && trial.said.isEmpty()) return {};
    const QString detail =
        trial.said.isEmpty() ? QStringLiteral("it made none") : trial.said.join(QStringLiteral("; "));
    return refusalLine(QStringLiteral("makes no window the viewer can show"), detail);
}

}  // namespace lumikon
