#include "viewer/app/PlatformStartReport.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>

#include "redirection/LumikonCommandLine.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {

// A reason is one line; what the libraries say is cut to a readable length.
constexpr qsizetype kPartLimit = 300;

// One line of printable text: a display server's refusal is its own text,
// which must not reach a terminal as control codes.
QString onePart(QString text) {
    text = text.simplified();
    for (QChar& c : text) {
        if (!c.isPrint()) c = QLatin1Char('?');
    }
    if (text.size() > kPartLimit) text = text.left(kPartLimit) + QStringLiteral("...");
    return text;
}

}  // namespace

PlatformStartReport::PlatformStartReport(int exitCode, const QString& display)
    : exitCode_(exitCode), display_(display), watcher_([this](const std::stop_token& stop) { watch(stop); }) {}

PlatformStartReport::~PlatformStartReport() {
    watcher_.request_stop();
    watcher_.join();
    const std::lock_guard<std::mutex> guard(lock_);
    captured_.restore();
}

void PlatformStartReport::note(const QString& message) {
    const std::lock_guard<std::mutex> guard(lock_);
    notes_.append(onePart(message));
}

void PlatformStartReport::fail(const QString& message) { end({}, message); }

void PlatformStartReport::end(const QString& cause, const QString& fatalMessage) {
    // Held until the end: a second failure (the watch and Qt at once) waits
    // for the process to end.
    lock_.lock();
    captured_.restore();
    const QString line = QStringLiteral("no display to show the viewer on: ") + reasonLocked(cause, fatalMessage);
    std::fprintf(stderr, "Lumikon: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
    rfbLogError(QStringLiteral("Check run: ") + line);
    std::_Exit(exitCode_);
}

void PlatformStartReport::watch(const std::stop_token& stop) {
    std::mutex waitLock;
    std::unique_lock<std::mutex> waiting(waitLock);
    std::condition_variable_any().wait_for(waiting, stop, vantrel::kLumikonCheckDisplayWait, [] { return false; });
    if (stop.stop_requested()) return;
    end(QStringLiteral("the display server did not answer within %1 seconds (%2)")
            .arg(vantrel::kLumikonCheckDisplayWait.count())
            .arg(display_),
        {});
}

// Qt's warnings name the cause ("could not connect to display :5", "Could
// not find the Qt platform plugin ..."), standard error what a library was
// told (an X server's refusal); Qt's last words only when there is nothing
// else, as they advise reinstalling.
QString PlatformStartReport::reasonLocked(const QString& cause, const QString& fatalMessage) {
    QStringList parts = notes_;
    if (!cause.isEmpty()) parts.prepend(cause);
    const QString written = QString::fromLocal8Bit(captured_.take());
    for (const QString& line : written.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty()) parts.append(onePart(line));
    }
    if (parts.isEmpty()) return onePart(fatalMessage.section(QLatin1Char('\n'), 0, 0));
    return parts.join(QStringLiteral("; "));
}

}  // namespace lumikon
