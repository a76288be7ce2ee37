// Live-object accounting and injected allocation failures of native objects.
#include "wsman/cmpi/CMPIObject.h"

#include <atomic>

namespace pelk {

namespace {
std::atomic<long> liveObjects{0};
std::atomic<int> injectedFailures{0};
}  // namespace

CMPIObject::CMPIObject() { ++liveObjects; }

// A copy counts as one more live object. It does not take over inPool_, because where the source
// lives says nothing about the copy's memory.
CMPIObject::CMPIObject(const CMPIObject&) { ++liveObjects; }

CMPIObject::~CMPIObject() { --liveObjects; }

CMPIStatus CMPIObject::release()
{
    // Memory in a pool is not a heap block of its own, so just the destructor runs. No member may
    // be used after either branch.
    if (inPool_) {
        this->~CMPIObject();
    } else {
        delete this;
    }
    return {};
}

long CMPIObject::liveCountForTesting() { return liveObjects.load(); }

void CMPIObject::failAllocationsForTesting(int count) { injectedFailures.store(count); }

bool CMPIObject::takeInjectedFailure()
{
    int pending = injectedFailures.load();
    while (pending > 0) {
        // A failed exchange reloads `pending`, so the loop tests the current count again. With 2
        // injected, two calls in all return true, even across threads.
        if (injectedFailures.compare_exchange_weak(pending, pending - 1)) {
            return true;
        }
    }
    return false;
}

}  // namespace pelk
