/*
 * Finds out whether a Wayland compositor really answers on the socket a display name leads to, and
 * words the refusal when it does not. waylandDisplayRefusal() resolves the path, connects, and has
 * waylandRoundTrip() send one sync request and feed what comes back to a WaylandSyncReader. The
 * reader cuts the stream into messages and leaves its Waiting state once, for Done, Refused or
 * Broken. One deadline covers both connecting and the round trip, and an empty string means that
 * the display answered.
 */
#include "redirection/WaylandDisplay.h"

#include "redirection/DisplayConnection.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>

#include <sys/socket.h>
#include <sys/un.h>

namespace vantrel {

namespace {

// The objects and messages of the round trip (the core protocol's wl_display
// and wl_callback).
constexpr std::uint32_t kWaylandDisplayObject = 1;
// The client picks the ids of the objects it creates, and 2 is the first one free after the
// display's own 1.
constexpr std::uint32_t kWaylandCallbackObject = 2;
// The three zeros do not clash: sync is a request to the display, while error and done are events
// told apart by their sender.
constexpr unsigned kWaylandSyncOpcode = 0;
constexpr unsigned kWaylandErrorOpcode = 0;
constexpr unsigned kWaylandDoneOpcode = 0;
// A message's head (sender, then size and opcode) and the protocol
// library's largest message.
constexpr std::size_t kWaylandHead = 8;
constexpr std::size_t kWaylandMessageLimit = 4096;

std::string waylandWords(std::initializer_list<std::uint32_t> words)
{
    std::string bytes;
    // The protocol's words travel in the host's own byte order, so their memory is copied
    // unchanged.
    for (const std::uint32_t word : words) bytes.append(reinterpret_cast<const char*>(&word), sizeof word);
    return bytes;
}

// The error event's text: object, code, then a string (its length with the
// NUL, its bytes padded to 4); nothing when the parts do not fill the message.
std::optional<std::string> waylandErrorText(std::string_view message)
{
    // After the head come three words: the object, the code and the string's length. Shorter
    // messages would be read past their end below.
    if (message.size() < kWaylandHead + 12) return std::nullopt;
    const std::uint32_t code = displayNative<std::uint32_t>(message, kWaylandHead + 4);
    const std::size_t length = displayNative<std::uint32_t>(message, kWaylandHead + 8);
    const std::string_view text = message.substr(kWaylandHead + 12);
    // The text must fill the message exactly once padded: a length of 5 needs 8 bytes. Testing the
    // length against the size first also keeps the rounding from overflowing.
    if (length > text.size() || (length + 3) / 4 * 4 != text.size()) return std::nullopt;
    return "the compositor answered with error " + std::to_string(code) + ": " +
           displayPrintableLine(text.substr(0, length));
}

// The socket WAYLAND_DISPLAY names: that path when absolute, else in
// XDG_RUNTIME_DIR; empty when that is not set.
std::string waylandSocketPath(const std::string& name)
{
    if (!name.empty() && name.front() == '/') return name;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime == '\0') return {};
    return std::string(runtime) + "/" + name;
}

// The round trip on a connected socket: empty when done, else the end of the
// refusal after "...; " (`late` set when the deadline came first).
std::string waylandRoundTrip(int fd, DisplayClock::time_point deadline, bool& late)
{
    const std::string closed = "the compositor closed the connection";
    if (!displaySendAll(fd, waylandSyncRequest(), deadline)) {
        // A failed send does not say why, so the clock decides whether it counts as late or as a
        // closed connection.
        late = DisplayClock::now() >= deadline;
        return closed;
    }
    WaylandSyncReader reader;
    std::string piece;
    while (reader.state() == WaylandSyncReader::State::Waiting) {
        const DisplayRead read = displayReadSome(fd, piece, kWaylandMessageLimit, deadline);
        late = read == DisplayRead::Late;
        if (read != DisplayRead::Done) return closed;
        reader.feed(piece);
    }
    return reader.state() == WaylandSyncReader::State::Done ? std::string() : reader.reason();
}

}  // namespace

std::string waylandSyncRequest()
{
    // The upper half of the second word is the message size, 12 bytes for three words, and the
    // lower half the opcode, giving 0x000c0000. The third word is the id of the new callback.
    return waylandWords({kWaylandDisplayObject, (12u << 16) | kWaylandSyncOpcode, kWaylandCallbackObject});
}

WaylandSyncReader::State WaylandSyncReader::feed(std::string_view bytes)
{
    // A final state holds: bytes that arrive after the answer change nothing.
    if (state_ != State::Waiting) return state_;
    pending_.append(bytes);
    std::size_t at = 0;
    while (state_ == State::Waiting && pending_.size() - at >= kWaylandHead) {
        const std::uint32_t sender = displayNative<std::uint32_t>(pending_, at);
        const std::uint32_t sizeAndOpcode = displayNative<std::uint32_t>(pending_, at + 4);
        const std::size_t size = sizeAndOpcode >> 16;
        // A size below the head, such as 0, would never move `at` forward and the loop would not
        // end; the upper limit keeps a false size from making the reader collect data without
        // bound.
        if (size < kWaylandHead || size % 4 != 0 || size > kWaylandMessageLimit) {
            state_ = State::Broken;
            reason_ = "the compositor's answer is no Wayland answer";
            break;
        }
        // The rest of this message has not arrived, so its start stays in `pending_` for the next
        // feed().
        if (pending_.size() - at < size) break;
        take(std::string_view(pending_).substr(at, size), sender, sizeAndOpcode & 0xffff);
        at += size;
    }
    pending_.erase(0, at);
    return state_;
}

void WaylandSyncReader::take(std::string_view message, unsigned sender, unsigned opcode)
{
    // A done event is the head and one word of data, 12 bytes. Events that are neither done nor
    // error leave the state at Waiting and are skipped by the caller.
    if (sender == kWaylandCallbackObject && opcode == kWaylandDoneOpcode) {
        state_ = message.size() == 12 ? State::Done : State::Broken;
    } else if (sender == kWaylandDisplayObject && opcode == kWaylandErrorOpcode) {
        const std::optional<std::string> text = waylandErrorText(message);
        state_ = text ? State::Refused : State::Broken;
        if (text) reason_ = *text;
    }
    if (state_ == State::Broken) reason_ = "the compositor's answer is no Wayland answer";
}

std::string waylandDisplayRefusal(const std::string& name, std::chrono::milliseconds wait)
{
    const std::string shown = displayPrintableLine(name);
    const std::string path = waylandSocketPath(name);
    if (path.empty()) return "could not connect to the Wayland display " + shown + "; XDG_RUNTIME_DIR is not set";
    const std::string failed = "could not connect to the Wayland display " + shown + " (" +
                               displayPrintableLine(path) + "); ";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path and its NUL must both fit, so one exactly as long as the field is refused; the copy
    // below relies on this.
    if (path.size() >= sizeof address.sun_path) return failed + "its path is too long";
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const DisplayClock::time_point deadline = DisplayClock::now() + wait;
    const DisplayConnected connected =
        connectDisplaySocket(reinterpret_cast<const sockaddr*>(&address), sizeof address, deadline);
    // Lateness is tested before the missing socket, so that a timeout gets its own message and not
    // the general connection failure.
    if (connected.late) return displayLateReason("WAYLAND_DISPLAY", name, wait);
    if (!connected.socket) return failed + connected.failure;
    bool late = false;
    const std::string fault = waylandRoundTrip(connected.socket.get(), deadline, late);
    if (late) return displayLateReason("WAYLAND_DISPLAY", name, wait);
    return fault.empty() ? std::string() : failed + fault;
}

}  // namespace vantrel
