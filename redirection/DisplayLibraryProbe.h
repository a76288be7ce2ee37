// Whether a window program's own display library opens a display here, asked
// of that library: vantrel-display-probe (displayprobe/) loads the very file
// the program's loader maps and calls its opening call (GTK's
// gtk_init_check, Xlib's XOpenDisplay, Wayland's connection and first round
// trip) with the program's environment, in a child process that the check's
// deadline ends: a deadline on its silence (no answer from its display for
// that long), not on its whole start-up, so that a display far away is
// waited for as the program waits. The library's answer follows every rule it has (authority
// entries, backends named by GDK_BACKEND, its fall-backs and its hangs);
// vantrel links none of it and never runs it in its own process.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "redirection/LoaderSecureMode.h"

namespace vantrel {

// The display library a program opens its display through, and how to ask it.
enum class DisplayOpenerKind { None, Gtk2, Gtk3, Gtk4, Qt5, Qt6, Xlib, Wayland };

struct DisplayOpener {
    DisplayOpenerKind kind = DisplayOpenerKind::None;
    // The file as the program's loader found it.
    std::string library{};
    // The program's loader runs in secure mode (LoaderSecureMode.h): the
    // probe gets the environment that loader leaves, so that it maps what the
    // program maps along with the library.
    bool secureLoader = false;
    // Whether the program runs with an effective user or group other than its
    // real one (LoaderSecureMode.h): GTK initialises in no such process (the
    // caller refuses it unasked), and Qt aborts one unless the program itself
    // allowed it, which shows nowhere outside it: Qt is not asked then.
    IdChange idChange = IdChange::None;
    // The folder of the file the program's process runs (its links
    // resolved): Qt takes qt.conf and a platforms folder from there, its
    // application's folder, which in the probe is the probe's own: Qt is not
    // asked where that folder holds either. Empty: not looked at.
    std::string programFolder{};
};

// The library among `files` (as ProgramRunCheck::libraries gives them) whose
// opening call opens the program's display: a toolkit (GTK, then Qt's Gui,
// whose application object opens it through the platform plugin Qt picks)
// before the X or Wayland library it draws through, Xlib before a bare
// Wayland client. None where only a library with no call we can make is
// linked (xcb alone) or a file is named but not found (a bare name).
DisplayOpener displayOpenerOf(const std::vector<std::string>& files);

// What the library said.
struct DisplayProbeAnswer {
    enum class Kind {
        // It opened a display.
        Opens,
        // It opened none, went silent, ran past the bound or ended by a signal:
        // `reason` says so as the end of a sentence.
        Refused,
        // It could not be asked (no probe, a library that does not load, a Qt
        // whose answer in the probe would not be the program's): `reason`
        // says why, for the log; the caller judges otherwise.
        CannotAsk,
    };
    Kind kind = Kind::CannotAsk;
    std::string reason{};
};

// The longest a library whose display keeps answering is waited for: a
// display a link of a second's delay away still opens within it.
inline constexpr std::chrono::seconds kDisplayOpeningBound{120};

// The probe beside the running program (the installation's bin folder).
std::string displayProbePath();

// Asks `opener` through the probe at `probe`, with this process's environment
// (the terminal program's), and waits for its answer while answers come to
// the library from its display: `wait` from the start and from each answer,
// kDisplayOpeningBound in all (said once on standard error when the wait goes
// past `wait`). Past either the probe is killed and the answer is Refused (the
// program would hang there too, or open nothing in a time anyone waits).
// Blocks; on an interruptible thread (platform/Interruption.h) a signal kills
// the probe and throws platform::EInterrupted.
DisplayProbeAnswer askDisplayLibrary(const DisplayOpener& opener, const std::string& probe,
                                     std::chrono::milliseconds wait);

}  // namespace vantrel
