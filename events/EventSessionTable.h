// The event sink's live connections in the order they were accepted, and the
// bound on how many may stay open: past it, or when the process runs out of
// file descriptors, the oldest connections still waiting for their request
// are closed first, so a crowd of idle or stalled senders cannot keep a new
// sender out. Shared by every listener of the sink; safe across threads.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace vantrel::events {

// A connection the table may close.
class SheddableSession {
public:
    virtual ~SheddableSession() = default;
    // Ends the connection without a reply; may be called from any thread.
    virtual void shed() = 0;
};

class EventSessionTable {
public:
    using Ticket = std::uint64_t;

    explicit EventSessionTable(std::size_t cap) : cap_(cap > 0 ? cap : 1) {}

    // Registers a new connection, idle until markBusy.
    Ticket join(std::weak_ptr<SheddableSession> session);
    // Its request is whole: it is answered, not shed.
    void markBusy(Ticket ticket);
    // Answered, it waits for its sender's next request: idle again.
    void markIdle(Ticket ticket);
    void leave(Ticket ticket);

    // The oldest idle connections beyond the cap, taken off the idle list;
    // the caller sheds them outside any lock of its own.
    std::vector<std::shared_ptr<SheddableSession>> takeBeyondCap();
    // Up to `count` of the oldest idle connections, taken off the idle list.
    std::vector<std::shared_ptr<SheddableSession>> takeOldestIdle(std::size_t count);
    // The older half of the idle connections, at most `most`, taken off the
    // idle list: the newer half were accepted last and may not have been
    // read yet (a sender with something to say among them).
    std::vector<std::shared_ptr<SheddableSession>> takeOlderHalfOfIdle(std::size_t most);

    // Connections open and not being shed.
    std::size_t live() const;
    std::size_t cap() const { return cap_; }

    // What the listeners log once for the whole sink, however often it
    // happens: true only the first time.
    enum class Notice { OutOfDescriptors, AcceptFailed, Shedding };
    bool firstNotice(Notice notice);

private:
    enum class Phase { Idle, Busy, Shed };
    struct Entry {
        std::weak_ptr<SheddableSession> session;
        Phase phase = Phase::Idle;
    };

    std::vector<std::shared_ptr<SheddableSession>> takeIdleLocked(std::size_t count);

    const std::size_t cap_;
    mutable std::mutex mutex_;
    Ticket next_ = 0;
    // Tickets grow, so the map's order is the order of acceptance.
    std::map<Ticket, Entry> entries_;
    // Entries shed and not yet gone: no longer counted as live.
    std::size_t shed_ = 0;
    std::array<std::atomic<bool>, 3> noticed_{};
};

// The cap for this process: its descriptor limit less what the rest of the
// program may need, within sane bounds.
std::size_t eventSessionCap();

}  // namespace vantrel::events
