/*
 * Matches the names of a program's library files against a fixed table to learn which display
 * servers it can draw on, then looks for one that opens. The judgement runs in stages: a GTK
 * refusal that no display could change, the display library's own answer, and last the environment
 * variables with our readers. A stage that reaches an answer returns at once, and an empty string
 * means that nothing stands in the way.
 */
#include "redirection/ProgramDisplay.h"

#include "core/Logger.h"
#include "redirection/WaylandDisplay.h"

#include <array>
#include <cstdlib>
#include <string_view>

namespace vantrel {

namespace {

// The library files (by the start of their names) that speak to a display
// server, and which: X11, Wayland, or (a toolkit) whichever is there.
struct DisplayLibraryRow {
    const char* prefix;
    bool x11;
    bool wayland;
};
constexpr std::array<DisplayLibraryRow, 7> kDisplayLibraries{{
    {"libX11.so", true, false},
    {"libxcb.so", true, false},
    {"libwayland-client.so", false, true},
    {"libgtk-", true, true},
    {"libgdk-", true, true},
    {"libQt5Gui.so", true, true},
    {"libQt6Gui.so", true, true},
}};

// The result is a view into `path`, which must outlive it; a bare library name comes back whole.
std::string_view displayBaseName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A variable set to nothing counts as unset. Where this gives true, the later getenv of the same
// name is not null.
bool displayVariableSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

ProgramDisplayUse displayUseOfLibraries(const std::vector<std::string>& files)
{
    ProgramDisplayUse use;
    for (const std::string& file : files) {
        const std::string_view name = displayBaseName(file);
        for (const DisplayLibraryRow& row : kDisplayLibraries) {
            // Only the start of the name counts: "/usr/lib/libgtk-3.so.0" is cut to
            // "libgtk-3.so.0" and meets "libgtk-", while "libX11-xcb.so.1" does not meet
            // "libX11.so".
            if (name.rfind(row.prefix, 0) != 0) continue;
            // Flags are only ever added, so a program linking both libX11.so.6 and
            // libwayland-client.so.0 may use either display.
            use.x11 = use.x11 || row.x11;
            use.wayland = use.wayland || row.wayland;
            if (use.library.empty()) use.library = file;
        }
    }
    use.opener = displayOpenerOf(files);
    return use;
}

std::string programDisplayRefusal(const ProgramDisplayUse& use, std::chrono::milliseconds wait,
                                  const std::string& probe)
{
    if (!use.needsDisplay()) return {};
    // GTK ends a process whose effective user or group is not its real one
    // before it looks for any display ("Refusing to initialize GTK+"); it has
    // no way to allow it.
    const DisplayOpenerKind kind = use.opener.kind;
    const bool gtk = kind == DisplayOpenerKind::Gtk2 || kind == DisplayOpenerKind::Gtk3 || kind == DisplayOpenerKind::Gtk4;
    if (gtk && use.opener.idChange == IdChange::Changes) {
        return "it runs set-user-ID or set-group-ID (with an effective user or group other than its real one), and "
               "its display library " +
               std::string(displayBaseName(use.opener.library)) + " refuses to initialise in such a process";
    }
    const char* kNoDisplay = "no display to show its window on";
    if (use.opener.kind != DisplayOpenerKind::None) {
        const DisplayProbeAnswer answer = askDisplayLibrary(use.opener, probe, wait);
        // An answer of any other kind than these two settles nothing and falls through to the
        // variables.
        if (answer.kind == DisplayProbeAnswer::Kind::Opens) return {};
        if (answer.kind == DisplayProbeAnswer::Kind::Refused) return std::string(kNoDisplay) + ": " + answer.reason;
        logInfoStream() << "The display library " << use.opener.library << " cannot be asked (" << answer.reason
                        << "): the display is read instead" << std::endl;
    }
    const bool wayland = use.wayland && displayVariableSet("WAYLAND_DISPLAY");
    const bool x11 = use.x11 && displayVariableSet("DISPLAY");
    if (!wayland && !x11) {
        // One of the two flags is set here, since needsDisplay() held above; the last name
        // therefore means Wayland alone.
        const char* names = use.x11 && use.wayland ? "DISPLAY or WAYLAND_DISPLAY" : use.x11 ? "DISPLAY" : "WAYLAND_DISPLAY";
        return std::string(kNoDisplay) + " (set " + names + " to a running display server)";
    }
    std::string reasons;
    if (wayland) {
        reasons = waylandDisplayRefusal(std::getenv("WAYLAND_DISPLAY"), wait);
        if (reasons.empty()) return {};
    }
    if (x11) {
        const std::string reason = x11DisplayRefusal(std::getenv("DISPLAY"), wait);
        if (reason.empty()) return {};
        // With both displays tried and failed, both reasons are given, Wayland's first, parted by
        // "; ".
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    return std::string(kNoDisplay) + ": " + reasons;
}

}  // namespace vantrel
