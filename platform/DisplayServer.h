// Whether a display server answers at the address a window program is given
// (DISPLAY, WAYLAND_DISPLAY), found by connecting to it as the program's
// window system library does: a stale address left in a terminal multiplexer
// names a server that is gone, which reading the variable cannot tell.
#pragma once

#include <chrono>
#include <string>

namespace platform {

// How long a display server may take, at most, to take a connection.
constexpr std::chrono::milliseconds kDisplayConnectTime{10000};

// Empty when an X server accepts a connection at `display` (":N", "host:N",
// "unix:N", "tcp/host:N", a socket path, each with an optional ".screen"):
// the local forms try the abstract socket "/tmp/.X11-unix/XN" first, then
// that file, and ":N" then port 6000+N of localhost. Otherwise why not, as
// the end of a sentence about the display ("it is no display name", "no X
// server listens at /tmp/.X11-unix/X55 (Connection refused)"). A server
// that takes no connection `within` that time (all its addresses together;
// one that hangs, its queue full) is as good as none to a viewer, which
// would wait on it.
std::string xDisplayRefusal(const std::string& display, std::chrono::milliseconds within = kDisplayConnectTime);

// The same for a Wayland compositor: `display` (WAYLAND_DISPLAY) is a socket
// path when absolute, else a name in `runtimeFolder` (XDG_RUNTIME_DIR).
std::string waylandDisplayRefusal(const std::string& display, const std::string& runtimeFolder,
                                  std::chrono::milliseconds within = kDisplayConnectTime);

}  // namespace platform
