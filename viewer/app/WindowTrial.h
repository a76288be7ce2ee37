// Whether the GUI application's platform makes a window of the kind the
// viewer shows (a raster window, as every widget window is), asked by making
// one, never shown. A platform may come up with a screen and still make no
// such window: vkkhrdisplay makes Vulkan windows only and shows a widget
// nothing; Qt's Wayland platform on a compositor that offers no globals makes
// a stand-in screen and crashes at the first window. The viewer alone would
// show nothing or crash there, so its start refuses before it gets that far.
#pragma once

#include <QString>

namespace lumikon {

// How the trial ends the process when making the window crashes (a signal)
// or Qt gives up on it (a fatal message): with `exitCode`, and with the
// refusal's line on standard error when `said` is set.
struct WindowTrialEnd {
    int exitCode = 1;
    bool said = true;
};

// Makes (without showing) and destroys a raster window. Empty when the
// platform made it without a word; else the refusal's line ("Lumikon: no
// display to show the viewer on: its platform plugin makes no window the
// viewer can show (QT_QPA_PLATFORM vkkhrdisplay): ..."), with what Qt said
// while making it. A crash or a fatal message while making it ends the
// process as `end` says; it never returns then. Main thread, once the GUI
// application exists.
QString windowTrialRefusal(WindowTrialEnd end);

}  // namespace lumikon
