// The loops that serve the event sink's connections: one I/O loop per thread,
// each connection handed once, at its accept, to the next loop in turn, so a
// connection's steps never change threads and need no strand or lock of the
// loop's. The acceptors stay on the sink's own loop.
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/io_context.hpp>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace vantrel::events {

class EventSessionLoops {
public:
    // Up to `most` loops, fewer when the descriptors of one cannot be had.
    explicit EventSessionLoops(unsigned most);
    EventSessionLoops(const EventSessionLoops&) = delete;
    EventSessionLoops& operator=(const EventSessionLoops&) = delete;

    // Where the next accepted connection lives: a strand of `shared` while no
    // loop thread runs.
    boost::asio::any_io_executor nextConnectionExecutor(boost::asio::io_context& shared);

    // The loop threads while their owner keeps them; destroying it waits for
    // the threads, which return once stop() was called.
    class Threads {
    public:
        Threads() = default;
        Threads(Threads&& other) noexcept;
        Threads& operator=(Threads&&) = delete;
        ~Threads();
        // Whether this start runs the loops (and must stop them).
        bool owned() const { return loops_ != nullptr; }

    private:
        friend class EventSessionLoops;
        EventSessionLoops* loops_ = nullptr;
        std::vector<std::jthread> threads_;
    };

    // Starts a thread per loop unless they run already (then the result owns
    // nothing); as many as can be started.
    Threads start();
    // Makes the loop threads return; the connections left on a loop resume
    // with the next start.
    void stop();

private:
    std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
    // Loops with a running thread: the first ones, in order.
    std::atomic<unsigned> running_{0};
    std::atomic<unsigned> turn_{0};
    std::atomic<bool> started_{false};
};

// Runs `io` until it is stopped; what a handler throws past its own session is
// logged and the loop goes on.
void runEventLoop(boost::asio::io_context& io);

}  // namespace vantrel::events
