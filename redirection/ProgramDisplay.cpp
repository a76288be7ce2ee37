#include "redirection/ProgramDisplay.h"

#include "platform/net/OwnedSocket.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include <sys/socket.h>
#include <sys/un.h>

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

std::string_view displayBaseName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool displayVariableSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Why the Wayland compositor WAYLAND_DISPLAY names does not take a
// connection; empty when it does. Its socket is that path when absolute,
// else in XDG_RUNTIME_DIR.
std::string waylandDisplayRefusal()
{
    const std::string name = std::getenv("WAYLAND_DISPLAY");
    std::string path = name;
    if (name.front() != '/') {
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        if (runtime == nullptr || *runtime == '\0') {
            return "could not connect to the Wayland display " + name + "; XDG_RUNTIME_DIR is not set";
        }
        path = std::string(runtime) + "/" + name;
    }
    const std::string failed = "could not connect to the Wayland display " + name + " (" + path + "); ";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return failed + "its path is too long";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const platform::net::OwnedSocket socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket) return failed + std::strerror(errno);
    // A compositor whose queue is full (EAGAIN) is there all the same.
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EAGAIN) {
        return {};
    }
    return failed + std::strerror(errno);
}

}  // namespace

ProgramDisplayUse displayUseOfLibraries(const std::vector<std::string>& files)
{
    ProgramDisplayUse use;
    for (const std::string& file : files) {
        const std::string_view name = displayBaseName(file);
        for (const DisplayLibraryRow& row : kDisplayLibraries) {
            if (name.rfind(row.prefix, 0) != 0) continue;
            use.x11 = use.x11 || row.x11;
            use.wayland = use.wayland || row.wayland;
            if (use.library.empty()) use.library = file;
        }
    }
    return use;
}

std::string programDisplayRefusal(const ProgramDisplayUse& use, std::chrono::milliseconds wait)
{
    if (!use.needsDisplay()) return {};
    const char* kNoDisplay = "no display to show its window on";
    const bool wayland = use.wayland && displayVariableSet("WAYLAND_DISPLAY");
    const bool x11 = use.x11 && displayVariableSet("DISPLAY");
    if (!wayland && !x11) {
        const char* names = use.x11 && use.wayland ? "DISPLAY or WAYLAND_DISPLAY" : use.x11 ? "DISPLAY" : "WAYLAND_DISPLAY";
        return std::string(kNoDisplay) + " (set " + names + " to a running display server)";
    }
    std::string reasons;
    if (wayland) {
        reasons = waylandDisplayRefusal();
        if (reasons.empty()) return {};
    }
    if (x11) {
        const std::string reason = x11DisplayRefusal(std::getenv("DISPLAY"), wait);
        if (reason.empty()) return {};
        reasons += (reasons.empty() ? "" : "; ") + reason;
    }
    return std::string(kNoDisplay) + ": " + reasons;
}

}  // namespace vantrel
