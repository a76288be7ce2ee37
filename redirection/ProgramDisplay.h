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

#include "redirection/X11Display.h"

namespace vantrel {

// The displays a program can show its window on, by the libraries it links.
struct ProgramDisplayUse {
    bool x11 = false;
    bool wayland = false;
    // The first display library found, for the log.
    std::string library;
    bool needsDisplay() const { return x11 || wayland; }
};

// Judged from the files the program maps or needs (paths or bare library
// names, as ProgramStartVerdict::mappedFiles or programLibrariesFromFiles
// give them).
ProgramDisplayUse displayUseOfLibraries(const std::vector<std::string>& files);

// Why no display that `use` can show a window on opens here, as the end of a
// sentence ("no display to show its window on: could not connect to display
// :5; Invalid MIT-MAGIC-COOKIE-1 key"); empty when one opens or the program
// needs none. A Wayland display (WAYLAND_DISPLAY, its first round trip:
// WaylandDisplay.h) is asked first, as the toolkits ask, then the X display
// (DISPLAY, X11Display.h): one that opens is enough. Blocks up to `wait` for
// each; interruptible as x11DisplayRefusal.
std::string programDisplayRefusal(const ProgramDisplayUse& use,
                                  std::chrono::milliseconds wait = kX11DisplayAnswerWait);

}  // namespace vantrel
