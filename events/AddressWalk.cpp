/*
 * Probes a range of addresses on several threads and hands the results back in address order.
 * Workers claim indexes, run the probe unlocked and mark the ring slot done; an address that must
 * wait goes to the wake queue, whose callback puts it back in line. The caller empties the slots
 * in order through take, and each one taken lets a further address start. One mutex guards the
 * counters, the woken list and the done flags.
 */
#include "events/AddressWalk.h"

#include "events/WakeQueue.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace vantrel {

namespace {

// Where one address stands; touched only by the worker holding its try, or
// under the walk's lock.
struct AddressSlot {
    std::size_t pair = 0;
    int attempt = 1;
    bool done = false;
    std::vector<pelk::DiscoveredTarget> found;
    std::exception_ptr error;
};

// Workers take the addresses woken from their wait first, then new ones
// while the window allows; results sit in a ring of `window` slots, which the
// caller empties in order.
class OrderedAddressWalk {
public:
    // The window is clamped to 1 up to count: 5 addresses with a window of 100 get 5 slots, and a
    // window of 0 gets one, which keeps the modulo valid. The probe is held by reference and must
    // outlive the walk.
    OrderedAddressWalk(std::uint32_t first, std::uint64_t count, const AddressWalkShape& shape,
                       const PairProbe& probe)
        : first_(first),
          count_(count),
          shape_(shape),
          window_(static_cast<std::size_t>(std::clamp<std::uint64_t>(shape.window, 1, count))),
          probe_(probe),
          slots_(window_),
          wakes_(shape.wait, shape.tick, [this](std::uint64_t index) { wake(index); }) {}

    // Workers are joined before the wake queue stops because a running try may still add to it.
    // The queue stops before the members go, since its callback uses the mutex and the woken list.
    ~OrderedAddressWalk() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        workReady_.notify_all();
        for (std::thread& worker : workers_) worker.join();
        wakes_.stop();
    }

    OrderedAddressWalk(const OrderedAddressWalk&) = delete;
    OrderedAddressWalk& operator=(const OrderedAddressWalk&) = delete;

    void start() {
        const auto threads = static_cast<std::size_t>(std::clamp<std::uint64_t>(shape_.workers, 1, count_));
        try {
            for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            // Fewer threads than asked for can still finish the walk, only more slowly; with none,
            // take would wait forever.
            if (workers_.empty()) throw;
        }
    }

    // Must be called with 0, 1, 2 and so on, because consumed_ counts the calls and moves the
    // window.
    AddressSlot take(std::uint64_t index) {
        std::unique_lock lock(mutex_);
        AddressSlot& slot = slots_[index % window_];
        settled_.wait(lock, [&] { return slot.done; });
        AddressSlot taken = std::move(slot);
        // Cleared before the lock is released, as the raised count lets a later index claim this
        // same slot.
        slot = AddressSlot{};
        ++consumed_;
        lock.unlock();
        workReady_.notify_one();
        return taken;
    }

private:
    // Keeps two live addresses out of one slot. With a window of 4, indexes 1 and 5 share slot 1,
    // and 5 may start only once consumed_ is 2, after index 1 was taken.
    bool mayStartNew() const { return next_ < count_ && next_ < consumed_ + window_; }

    void wake(std::uint64_t index) {
        {
            std::lock_guard lock(mutex_);
            woken_.push_back(index);
        }
        workReady_.notify_one();
    }

    void work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            workReady_.wait(lock, [&] { return stop_ || !woken_.empty() || mayStartNew(); });
            if (stop_) return;
            std::uint64_t index = 0;
            if (!woken_.empty()) {
                index = woken_.front();
                woken_.pop_front();
            } else {
                index = next_++;
            }
            AddressSlot& slot = slots_[index % window_];
            lock.unlock();
            const bool waits = tryPairs(index, slot);
            lock.lock();
            // A waiting address may already be with another worker, so its slot must not be
            // touched here.
            if (waits) continue;
            slot.done = true;
            settled_.notify_one();
        }
    }

    // Tries the pairs of one address from where it stands until it must wait
    // (true; it is then in the wake queue) or has no pair left.
    bool tryPairs(std::uint64_t index, AddressSlot& slot) {
        try {
            for (; slot.pair < shape_.pairs; ++slot.pair, slot.attempt = 1) {
                const PairTry outcome = probe_(static_cast<std::uint32_t>(first_ + index), slot.pair, slot.found);
                if (outcome == PairTry::again && slot.attempt < shape_.attempts) {
                    // Counted before the add, since from then on another worker may own the slot.
                    // With 3 attempts, the third "again" moves on to the next pair, whose count
                    // restarts at 1.
                    ++slot.attempt;
                    wakes_.add(index);
                    return true;
                }
            }
        } catch (...) {
            // Ends the address without trying its remaining pairs; the caller rethrows this when
            // its turn comes.
            slot.error = std::current_exception();
        }
        return false;
    }

    const std::uint32_t first_;
    const std::uint64_t count_;
    const AddressWalkShape shape_;
    const std::size_t window_;
    const PairProbe& probe_;
    std::mutex mutex_;
    std::condition_variable workReady_;
    std::condition_variable settled_;
    std::vector<AddressSlot> slots_;
    std::deque<std::uint64_t> woken_;
    std::uint64_t next_ = 0;
    std::uint64_t consumed_ = 0;
    bool stop_ = false;
    WakeQueue wakes_;
    std::vector<std::thread> workers_;
};

}  // namespace

std::vector<pelk::DiscoveredTarget> walkAddressesInOrder(std::uint32_t first, std::uint32_t last,
                                                         const AddressWalkShape& shape, const PairProbe& probe,
                                                         const AddressTurn& turn, const AddressTurn& done) {
    // Computed in 64 bits: the full range 0 to 4294967295 gives 4294967296, where 32 bits would
    // wrap to 0.
    const std::uint64_t count = std::uint64_t{last} - first + 1;
    OrderedAddressWalk walk(first, count, shape, probe);
    walk.start();
    std::vector<pelk::DiscoveredTarget> found;
    for (std::uint64_t index = 0; index < count; ++index) {
        const auto address = static_cast<std::uint32_t>(first + index);
        turn(address);
        AddressSlot slot = walk.take(index);
        // Leaving here discards this address's records and skips its done call; the walk's
        // destructor then stops and joins the workers.
        if (slot.error) std::rethrow_exception(slot.error);
        for (pelk::DiscoveredTarget& target : slot.found) found.push_back(std::move(target));
        done(address);
    }
    return found;
}

}  // namespace vantrel
