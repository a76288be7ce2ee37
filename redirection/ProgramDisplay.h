// Whether a program opens a window, and whether a display is there for it:
// a program that links a display library (the X libraries, Wayland's client
// library, a toolkit that draws on either) is held to a display that opens; a
// console program (one that links none: plink, a shell script) is not. A
// start that runs such a program asks here before it changes anything, so
// that it is not the program that finds, after a reboot, that it has no
// display to show itself on.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "redirection/DisplayLibraryProbe.h"
#include "redirection/X11Display.h"

namespace vantrel {

// The displays a program can show its window on, by the libraries it links.
struct ProgramDisplayUse {
    bool x11 = false;
    bool wayland = false;
    // The first display library found, for the log.
    std::string library;
    // The library whose own opening call is asked (DisplayLibraryProbe.h);
    // none where no such call can be made, and our readers judge.
    DisplayOpener opener{};
    bool needsDisplay() const { return x11 || wayland; }
};

// Judged from the files the program maps or needs (paths or bare library
// names, as ProgramStartVerdict::mappedFiles or programLibrariesFromFiles
// give them).
ProgramDisplayUse displayUseOfLibraries(const std::vector<std::string>& files);

// Why no display that `use` can show a window on opens here, as the end of a
// sentence ("no display to show its window on: its display library
// libgtk-3.so.0 opens none (DISPLAY :5): Invalid MIT-MAGIC-COOKIE-1 key");
// empty when one opens or the program needs none. A GTK program that runs
// set-id (`use.opener.idChange`) is refused whatever the display: GTK
// refuses to initialise in it.
// Where the program links a library whose opening call can be made
// (`use.opener`), that library's answer is taken, asked through the probe at
// `probe` within `wait` (DisplayLibraryProbe.h). Where none can be, or the
// probe cannot ask it (the probe missing, a library that does not load, a Qt
// whose answer is the program's own, which the log says), our readers judge: a Wayland display (WAYLAND_DISPLAY, its
// first round trip: WaylandDisplay.h) is asked first, as the toolkits ask,
// then the X display (DISPLAY, X11Display.h): one that opens is enough,
// blocking up to `wait` for each. Interruptible as x11DisplayRefusal.
std::string programDisplayRefusal(const ProgramDisplayUse& use,
                                  std::chrono::milliseconds wait = kX11DisplayAnswerWait,
                                  const std::string& probe = displayProbePath());

}  // namespace vantrel
