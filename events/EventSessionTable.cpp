/*
 * Tracks each connection as idle, busy or shed under one mutex, and picks which idle ones to
 * close. The take functions only mark entries and hand the sessions back; the caller closes them
 * after the mutex is released. A shed entry stays in the map, left out of the live count, until
 * leave() removes it.
 */
#include "events/EventSessionTable.h"

#include <sys/resource.h>

#include <algorithm>

namespace vantrel::events {
namespace {

// Descriptors left to the rest of the program: the listeners, the I/O loops'
// own (three each), the dump and log files, the standard streams, a relay or
// simulator the command talks to.
constexpr std::size_t kReservedDescriptors = 64;
constexpr std::size_t kSmallestCap = 16;
// Each idle connection holds its read buffers; beyond this many the memory
// matters more than the extra senders.
constexpr std::size_t kLargestCap = 4096;

}  // namespace

EventSessionTable::Ticket EventSessionTable::join(std::weak_ptr<SheddableSession> session) {
    std::lock_guard<std::mutex> lock(mutex_);
    const Ticket ticket = next_++;
    entries_.emplace(ticket, Entry{std::move(session), Phase::Idle});
    return ticket;
}

void EventSessionTable::markBusy(Ticket ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(ticket);
    // Only an idle entry turns busy: one already picked for shedding stays Shed, so shed_ keeps
    // matching the entries in that phase.
    if (found != entries_.end() && found->second.phase == Phase::Idle) found->second.phase = Phase::Busy;
}

void EventSessionTable::markIdle(Ticket ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(ticket);
    if (found != entries_.end() && found->second.phase == Phase::Busy) found->second.phase = Phase::Idle;
}

void EventSessionTable::leave(Ticket ticket) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = entries_.find(ticket);
    if (found == entries_.end()) return;
    // Without this, shed_ would outgrow the shed entries and entries_.size() - shed_ would come
    // out too small or wrap around.
    if (found->second.phase == Phase::Shed) --shed_;
    entries_.erase(found);
}

// The caller holds mutex_. An entry whose session has expired still counts as shed but is not
// returned, so the result can be shorter than the entries marked.
std::vector<std::shared_ptr<SheddableSession>> EventSessionTable::takeIdleLocked(std::size_t count) {
    std::vector<std::shared_ptr<SheddableSession>> taken;
    for (auto& item : entries_) {
        Entry& entry = item.second;
        if (taken.size() == count) break;
        if (entry.phase != Phase::Idle) continue;
        entry.phase = Phase::Shed;
        ++shed_;
        // A connection already ending leaves by itself.
        if (auto session = entry.session.lock()) taken.push_back(std::move(session));
    }
    return taken;
}

std::vector<std::shared_ptr<SheddableSession>> EventSessionTable::takeBeyondCap() {
    std::lock_guard<std::mutex> lock(mutex_);
    // With 10 entries, 2 of them shed, and a cap of 6, live is 8 and up to 2 idle ones are taken;
    // busy ones are passed over, so the cap can stay exceeded.
    const std::size_t live = entries_.size() - shed_;
    if (live <= cap_) return {};
    return takeIdleLocked(live - cap_);
}

std::vector<std::shared_ptr<SheddableSession>> EventSessionTable::takeOldestIdle(std::size_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    return takeIdleLocked(count);
}

std::vector<std::shared_ptr<SheddableSession>> EventSessionTable::takeOlderHalfOfIdle(std::size_t most) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t idle = 0;
    for (const auto& item : entries_) {
        if (item.second.phase == Phase::Idle) ++idle;
    }
    // Rounds down: of 5 idle connections 2 go, and a single idle one is kept.
    return takeIdleLocked(std::min(most, idle / 2));
}

std::size_t EventSessionTable::live() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size() - shed_;
}

bool EventSessionTable::firstNotice(Notice notice) {
    // The exchange lets exactly one of several racing threads see false.
    return !noticed_[static_cast<std::size_t>(notice)].exchange(true);
}

std::size_t eventSessionCap() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kLargestCap;
    const auto soft = static_cast<std::size_t>(limit.rlim_cur);
    // A limit of 1024 gives 960, one of 100 gives 50, and 20 gives 10, which the clamp raises to
    // 16. The two formulas meet at 128, where half is 64.
    const std::size_t room = soft > 2 * kReservedDescriptors ? soft - kReservedDescriptors : soft / 2;
    return std::clamp(room, kSmallestCap, kLargestCap);
}

}  // namespace vantrel::events
