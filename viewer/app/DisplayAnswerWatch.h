// A display server that takes the connection and never answers holds Qt's
// start of its platform for ever (libxcb waits for the server's first reply
// without a limit), and with it the session's start in vantrel. The watch
// gives the display a time to answer while the application is built; once it
// has passed, the watch's owner ends the process with the watch's reason.
// The check run (PlatformStartReport.h) and the real start share it, so both
// give a display the same time.
#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>

#include "redirection/LumikonCommandLine.h"

namespace lumikon {

class DisplayAnswerWatch {
public:
    // Told the reason ("the display server did not answer within 9 seconds
    // (DISPLAY :0)"), on the watch's own thread; expected to end the process.
    using Late = std::function<void(const QString& reason)>;

    // Starts the watch: `late` runs once `wait` has passed unless the watch
    // was stopped first. `display` names where the platform looks for its
    // server ("DISPLAY :0"), for the reason.
    DisplayAnswerWatch(const QString& display, Late late,
                       std::chrono::milliseconds wait = vantrel::kLumikonCheckDisplayWait);
    // Stops the watch (stop).
    ~DisplayAnswerWatch();
    DisplayAnswerWatch(const DisplayAnswerWatch&) = delete;
    DisplayAnswerWatch& operator=(const DisplayAnswerWatch&) = delete;

    // Ends the watch and waits for its thread: once it returns, `late` has
    // not run and never will (or the process is ending). Owner's thread
    // only; later calls do nothing.
    void stop();

private:
    void watch(const std::stop_token& stop);

    const std::chrono::milliseconds wait_;
    const QString reason_;
    const Late late_;
    // Last: it runs on the members above.
    std::jthread watcher_;
};

}  // namespace lumikon
