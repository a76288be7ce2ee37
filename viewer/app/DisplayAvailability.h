// Whether the viewer can open a window here. Qt ends the process with an
// abort when no platform plugin starts, so the start-up asks this first and
// stays a console program (with a clear message) where no display exists.
#pragma once

#include <QString>

namespace lumikon {

// False when the chosen (or default) platform needs a display server whose
// address is not set. True does not promise that the server answers: the
// guard below covers that.
bool displayLooksUsable();

// The platforms that draw into memory only: a box shown there waits for a
// click that nobody can give.
bool platformIsHeadless();

// The message for a start without a display, as the console shows it.
QString noDisplayMessage();

// The message for a platform that started without a screen (linuxfb with no
// frame buffer): its first window would abort the viewer.
QString noScreenMessage(const QString& platformName);

// Whether the GUI application's platform opens no screen: none at all
// (linuxfb with no frame buffer), or the stand-in vkkhrdisplay gives until the
// Vulkan instance its windows need finds a display, where none is found. The
// viewer would abort at its first window or show none.
bool platformOpensNoScreen();

// What the GUI application is built for: the version's box, a session's
// window, or a check run (LumikonCommandLine.h, -check).
enum class GuiStart { version, session, check };

// Held around the construction of the GUI application: when the platform
// still fails to start, the process ends with `exitCode` after printing the
// no-display message, in place of Qt's abort. For a session or the version's
// box on a platform with a display server, a server that has not answered in
// time (DisplayAnswerWatch.h) ends it the same way, with that reason on the
// message's line; the watch ends once Qt's platform is made. A check run's
// platform start is reported instead (PlatformStartReport.h): its reason is
// what Qt and the libraries said, and a display server that does not answer
// in time ends it too.
class GuiStartGuard {
public:
    GuiStartGuard(int exitCode, GuiStart kind);
    ~GuiStartGuard();
    GuiStartGuard(const GuiStartGuard&) = delete;
    GuiStartGuard& operator=(const GuiStartGuard&) = delete;
};

}  // namespace lumikon
