// Whether a Wayland display opens for us, asked of its compositor: the
// connection Wayland's client library makes (WAYLAND_DISPLAY's socket) and
// the protocol's first round trip, a wl_display.sync answered by the done
// event of its callback. A bare connect would pass a socket where nothing
// accepts, a compositor that hangs up or stays mute and a queue that stays
// full, and the window program would then hang or end after the reboot; the
// round trip finds each within the check's limit, before any change.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace vantrel {

// The round trip's request: wl_display (object 1) sync (opcode 0) with a
// new callback, object 2, in this machine's byte order.
std::string waylandSyncRequest();

// The compositor's messages up to the callback's done event, fed as they
// arrive in pieces of any size. Events for other objects (wl_display's
// delete_id) are passed over; wl_display's error event refuses. Keeps at
// most one message (4096 bytes, the protocol library's limit) between pieces.
class WaylandSyncReader {
public:
    enum class State { Waiting, Done, Refused, Broken };
    // The state after the bytes; once not Waiting, further bytes change nothing.
    State feed(std::string_view bytes);
    State state() const { return state_; }
    // Refused: the compositor's error, on one printable line; Broken: what is
    // wrong with what arrived.
    const std::string& reason() const { return reason_; }

private:
    void take(std::string_view message, unsigned sender, unsigned opcode);

    State state_ = State::Waiting;
    std::string reason_;
    std::string pending_;
};

// Why the Wayland display `name` (a WAYLAND_DISPLAY value: a socket name in
// XDG_RUNTIME_DIR, or a path) does not open, as the end of a sentence
// ("could not connect to the Wayland display wayland-0 (/run/user/0/
// wayland-0); the compositor closed the connection", "the display server did
// not answer within 9 seconds (WAYLAND_DISPLAY wayland-0)"); empty when the
// round trip completes. Blocks for `wait` at most; on an interruptible thread
// (platform/Interruption.h) a signal ends the wait and throws
// platform::EInterrupted.
std::string waylandDisplayRefusal(const std::string& name, std::chrono::milliseconds wait);

}  // namespace vantrel
