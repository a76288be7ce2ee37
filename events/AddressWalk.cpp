#include "events/AddressWalk.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

namespace vantrel {

namespace {

struct AddressSlot {
    bool done = false;
    std::vector<pelk::DiscoveredTarget> found;
    std::exception_ptr error;
};

// Workers take addresses in order and park each result in a ring of
// `window` slots, which the caller empties in order.
class OrderedAddressWalk {
public:
    OrderedAddressWalk(std::uint32_t first, std::uint64_t count, std::size_t window, const AddressProbe& probe)
        : first_(first), count_(count), window_(window), probe_(probe), slots_(window) {}

    ~OrderedAddressWalk() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    OrderedAddressWalk(const OrderedAddressWalk&) = delete;
    OrderedAddressWalk& operator=(const OrderedAddressWalk&) = delete;

    void start(std::size_t threads) {
        try {
            for (std::size_t i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
        } catch (const std::system_error&) {
            if (workers_.empty()) throw;
        }
    }

    AddressSlot take(std::uint64_t index) {
        std::unique_lock lock(mutex_);
        AddressSlot& slot = slots_[index % window_];
        changed_.wait(lock, [&] { return slot.done; });
        AddressSlot taken = std::move(slot);
        slot = AddressSlot{};
        ++consumed_;
        lock.unlock();
        changed_.notify_all();
        return taken;
    }

private:
    void work() {
        for (;;) {
            std::uint64_t index = 0;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < consumed_ + window_; });
                if (stop_ || next_ >= count_) return;
                index = next_++;
            }
            AddressSlot result;
            try {
                result.found = probe_(static_cast<std::uint32_t>(first_ + index));
            } catch (...) {
                result.error = std::current_exception();
            }
            result.done = true;
            {
                std::lock_guard lock(mutex_);
                slots_[index % window_] = std::move(result);
            }
            changed_.notify_all();
        }
    }

    const std::uint32_t first_;
    const std::uint64_t count_;
    const std::size_t window_;
    const AddressProbe& probe_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<AddressSlot> slots_;
    std::uint64_t next_ = 0;
    std::uint64_t consumed_ = 0;
    bool stop_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace

std::vector<pelk::DiscoveredTarget> walkAddressesInOrder(std::uint32_t first, std::uint32_t last, std::size_t parallel,
                                                         const AddressProbe& probe, const AddressTurn& turn,
                                                         const AddressTurn& done) {
    const std::uint64_t count = std::uint64_t{last} - first + 1;
    const std::size_t window = parallel == 0 ? 1 : parallel;
    OrderedAddressWalk walk(first, count, window, probe);
    walk.start(static_cast<std::size_t>(std::min<std::uint64_t>(window, count)));
    std::vector<pelk::DiscoveredTarget> found;
    for (std::uint64_t index = 0; index < count; ++index) {
        const auto address = static_cast<std::uint32_t>(first + index);
        turn(address);
        AddressSlot slot = walk.take(index);
        if (slot.error) std::rethrow_exception(slot.error);
        for (pelk::DiscoveredTarget& target : slot.found) found.push_back(std::move(target));
        done(address);
    }
    return found;
}

}  // namespace vantrel
