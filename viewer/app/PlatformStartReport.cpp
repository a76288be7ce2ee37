#include "viewer/app/PlatformStartReport.h"

#include <cstdio>
#include <cstdlib>

#include "viewer/app/OneLineText.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

PlatformStartReport::PlatformStartReport(int exitCode, const QString& display)
    : exitCode_(exitCode), watch_(display, [this](const QString& reason) { end(reason, {}); }) {}

PlatformStartReport::~PlatformStartReport() {
    watch_.stop();
    const std::lock_guard<std::mutex> guard(lock_);
    captured_.restore();
}

void PlatformStartReport::note(const QString& message) {
    const std::lock_guard<std::mutex> guard(lock_);
    notes_.append(oneLineText(message));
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

// Qt's warnings name the cause ("could not connect to display :5", "Could
// not find the Qt platform plugin ..."), standard error what a library was
// told (an X server's refusal); Qt's last words only when there is nothing
// else, as they advise reinstalling.
QString PlatformStartReport::reasonLocked(const QString& cause, const QString& fatalMessage) {
    QStringList parts = notes_;
    if (!cause.isEmpty()) parts.prepend(cause);
    const QString written = QString::fromLocal8Bit(captured_.take());
    for (const QString& line : written.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (!line.trimmed().isEmpty()) parts.append(oneLineText(line));
    }
    if (parts.isEmpty()) return oneLineText(fatalMessage.section(QLatin1Char('\n'), 0, 0));
    return parts.join(QStringLiteral("; "));
}

}  // namespace lumikon
