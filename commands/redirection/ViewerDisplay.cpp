#include "commands/redirection/ViewerDisplay.h"

#include "platform/DisplayServer.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace vantrel {

namespace {

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// Empty when the X server DISPLAY names takes a connection; else why not.
std::string xRefusal()
{
    const std::string display = variable("DISPLAY");
    if (display.empty()) return "DISPLAY is not set";
    const std::string reason = platform::xDisplayRefusal(display);
    return reason.empty() ? reason : "DISPLAY " + display + " names no running X server: " + reason;
}

// The same for the compositor of WAYLAND_DISPLAY (or the socket handed over
// in WAYLAND_SOCKET, which only its one user may take).
std::string waylandRefusal()
{
    if (!variable("WAYLAND_SOCKET").empty()) return {};
    const std::string display = variable("WAYLAND_DISPLAY");
    if (display.empty()) return "WAYLAND_DISPLAY is not set";
    const std::string reason = platform::waylandDisplayRefusal(display, variable("XDG_RUNTIME_DIR"));
    return reason.empty() ? reason : "WAYLAND_DISPLAY " + display + " names no running compositor: " + reason;
}

std::string trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The plugin names of QT_QPA_PLATFORM: entries separated by ';', each a name
// optionally followed by ":arguments".
std::vector<std::string> platformNames()
{
    std::vector<std::string> names;
    const char* value = std::getenv("QT_QPA_PLATFORM");
    std::istringstream entries(value != nullptr ? value : "");
    for (std::string entry; std::getline(entries, entry, ';');) {
        const std::string name = trimmed(entry.substr(0, entry.find(':')));
        if (!entry.empty()) names.push_back(name);
    }
    return names;
}

// Empty when the platform can start its window system here.
std::string platformRefusal(const std::string& name)
{
    if (name == "xcb") return xRefusal();
    if (name.rfind("wayland", 0) == 0) return waylandRefusal();
    return {};
}

constexpr const char* kNoDisplay = "no display to show the KVM viewer on: ";

}  // namespace

std::string viewerDisplayRefusal()
{
    const std::vector<std::string> names = platformNames();
    if (names.empty()) {
        if (variable("DISPLAY").empty() && variable("WAYLAND_DISPLAY").empty() && variable("WAYLAND_SOCKET").empty()) {
            return std::string(kNoDisplay) + "set DISPLAY or WAYLAND_DISPLAY to a running display server";
        }
        // The viewer takes the first of those set that works.
        std::string reasons;
        if (!variable("DISPLAY").empty()) {
            reasons = xRefusal();
            if (reasons.empty()) return {};
        }
        if (!variable("WAYLAND_DISPLAY").empty() || !variable("WAYLAND_SOCKET").empty()) {
            const std::string wayland = waylandRefusal();
            if (wayland.empty()) return {};
            reasons += (reasons.empty() ? "" : "; ") + wayland;
        }
        return kNoDisplay + reasons;
    }
    std::string reasons;
    for (const std::string& name : names) {
        const std::string reason = platformRefusal(name);
        if (reason.empty()) return {};
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    return std::string(kNoDisplay) + "QT_QPA_PLATFORM names platforms whose display server is not there (" +
           reasons + ")";
}

}  // namespace vantrel
