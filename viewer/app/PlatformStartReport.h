// A check run's account of its Qt platform's start (LumikonCommandLine.h,
// -check): Qt's warnings and what the libraries write on standard error while
// the platform starts are kept, not shown, and become the one reason the run
// ends with when the platform fails; a watch (DisplayAnswerWatch.h) ends the
// run the same way when the display server has not answered in time.
#pragma once

#include <QString>
#include <QStringList>
#include <mutex>

#include "viewer/app/DisplayAnswerWatch.h"
#include "viewer/app/StandardErrorCapture.h"

namespace lumikon {

class PlatformStartReport {
public:
    // Starts keeping standard error and the watch. `display` names where the
    // platform looks for its server ("DISPLAY :0"), for the watch's reason.
    PlatformStartReport(int exitCode, const QString& display);
    // Ends the watch and puts standard error back.
    ~PlatformStartReport();
    PlatformStartReport(const PlatformStartReport&) = delete;
    PlatformStartReport& operator=(const PlatformStartReport&) = delete;

    // One of Qt's warnings about the start; any thread.
    void note(const QString& message);
    // The platform did not start (Qt's fatal `message`): prints "Lumikon: "
    // and the reason on standard error, logs it, and ends the process with
    // the exit code. Any thread; Qt's state is not touched.
    [[noreturn]] void fail(const QString& message);

private:
    // Ends the process with `cause` (may be empty) and what was kept; Qt's
    // `fatalMessage` (may be empty) only when nothing else tells.
    [[noreturn]] void end(const QString& cause, const QString& fatalMessage);
    QString reasonLocked(const QString& cause, const QString& fatalMessage);

    const int exitCode_;
    std::mutex lock_;
    QStringList notes_;
    StandardErrorCapture captured_;
    // Last: it runs on the members above.
    DisplayAnswerWatch watch_;
};

}  // namespace lumikon
