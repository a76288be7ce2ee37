// The bytes an SSH thread has handed to the client's thread that the client
// has not processed yet. The SSH thread waits while they are past the bound,
// so a server that sends faster than the viewer draws, or that keeps sending
// after the viewer stopped reading its stream, fills the socket and the SSH
// window instead of the viewer's memory. The stop lets a waiting SSH thread go
// for good, so that the client's thread can join it.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace lumikon {

class InputGate {
public:
    static constexpr std::size_t kMaxPendingBytes = 1 << 20;

    // On the SSH thread, before handing `size` bytes over: waits for room;
    // false once stopped (the bytes are then dropped).
    bool enter(std::size_t size);
    // On the client's thread, once bytes handed over have been processed.
    void leave(std::size_t size);
    void stop();
    std::size_t pendingBytes() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable room_;
    std::size_t pending_ = 0;
    bool stopped_ = false;
};

}  // namespace lumikon
