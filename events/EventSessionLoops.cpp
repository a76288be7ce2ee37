#include "events/EventSessionLoops.h"

#include "events/AlertOutputBatch.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/strand.hpp>

#include <iostream>
#include <system_error>
#include <utility>

namespace vantrel::events {

namespace asio = boost::asio;

namespace {

// Ready handlers run between two writes of the held alert blocks at most, so
// a loop that is never idle still prints.
constexpr int kHandlersPerBatch = 64;

// A session loop: its alert blocks are held while it has ready work and
// written before it waits.
void runBatchedEventLoop(asio::io_context& io) {
    AlertOutputBatch batch;
    for (;;) {
        try {
            while (io.run_one() != 0) {
                for (int n = 1; n < kHandlersPerBatch && io.poll_one() != 0; ++n) {
                }
                batch.flush();
            }
            return;
        } catch (const std::exception& failure) {
            std::cerr << "eventsink: " << failure.what() << "; serving on\n" << std::flush;
        }
    }
}

}  // namespace

void runEventLoop(asio::io_context& io) {
    for (;;) {
        try {
            io.run();
            return;
        } catch (const std::exception& failure) {
            std::cerr << "eventsink: " << failure.what() << "; serving on\n" << std::flush;
        }
    }
}

EventSessionLoops::EventSessionLoops(unsigned most) {
    for (unsigned n = 0; n < most; ++n) {
        // Each loop is run by exactly one thread.
        auto loop = std::make_unique<asio::io_context>(1);
        // Its descriptors (epoll, wake-up, timer) are taken now: made at its
        // first connection, they would fail when the descriptors have run out,
        // inside the accept that hands the connection over.
        try {
            asio::ip::tcp::socket takesTheDescriptors(*loop);
        } catch (const std::exception& failure) {
            std::cerr << "eventsink: " << failure.what() << "; serving with " << n << " session loops\n" << std::flush;
            break;
        }
        loops_.push_back(std::move(loop));
    }
}

asio::any_io_executor EventSessionLoops::nextConnectionExecutor(asio::io_context& shared) {
    const unsigned running = running_.load(std::memory_order_acquire);
    if (running == 0) return asio::make_strand(shared);
    return loops_[turn_.fetch_add(1, std::memory_order_relaxed) % running]->get_executor();
}

EventSessionLoops::Threads EventSessionLoops::start() {
    Threads threads;
    if (started_.exchange(true)) return threads;
    threads.loops_ = this;
    for (const auto& loop : loops_) {
        loop->restart();
        try {
            threads.threads_.emplace_back([&io = *loop] {
                // A loop without a connection yet waits for one.
                auto work = asio::make_work_guard(io);
                runBatchedEventLoop(io);
            });
        } catch (const std::system_error&) {
            break;  // the loops started so far serve alone
        }
        running_.fetch_add(1, std::memory_order_release);
    }
    return threads;
}

void EventSessionLoops::stop() {
    for (const auto& loop : loops_) loop->stop();
}

EventSessionLoops::Threads::Threads(Threads&& other) noexcept
    : loops_(std::exchange(other.loops_, nullptr)), threads_(std::move(other.threads_)) {}

EventSessionLoops::Threads::~Threads() {
    if (loops_ == nullptr) return;
    for (std::jthread& thread : threads_) thread.join();
    loops_->running_ = 0;
    loops_->started_ = false;
}

}  // namespace vantrel::events
