/*
 * Runs getaddrinfo on a detached thread and turns its completion into a readable pipe, so that one
 * wait covers the answer, the deadline and an interruption. Both threads hold the shared block,
 * whose mutex guards the result. Without a pipe or a thread, the lookup blocks the caller instead.
 */
#include "platform/net/NameLookup.h"

#include "platform/Interruption.h"
#include "platform/net/OwnedSocket.h"

#include <mutex>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace platform::net {

namespace {

// What the lookup thread and its caller share; the last of them frees it.
struct LookupShared {
    std::mutex mutex;
    AddressInfoList addresses;
    int error = 0;
    // Both ends live as long as either thread holds the block, so a lookup that finishes after its
    // caller left still writes to a pipe with a reader and raises no SIGPIPE.
    OwnedSocket readEnd;
    OwnedSocket writeEnd;
};

void runLookup(LookupShared& shared, const std::string& host, const std::string& port, const addrinfo& hints)
{
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    const std::lock_guard<std::mutex> guard(shared.mutex);
    shared.addresses.reset(found);
    shared.error = error;
    const char done = 1;
    // Sent only after the result is stored; the caller it wakes then waits for the mutex until
    // this function returns.
    [[maybe_unused]] const ssize_t written = ::write(shared.writeEnd.get(), &done, 1);
}

NameLookup lookUpHere(const std::string& host, const std::string& port, const addrinfo& hints)
{
    addrinfo* found = nullptr;
    NameLookup lookup;
    lookup.error = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    lookup.addresses.reset(found);
    return lookup;
}

}  // namespace

NameLookup lookUpNameWithin(const std::string& host, const std::string& port, const addrinfo& hints,
                            std::chrono::steady_clock::time_point deadline)
{
    auto shared = std::make_shared<LookupShared>();
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return lookUpHere(host, port, hints);
    shared->readEnd = OwnedSocket(ends[0]);
    shared->writeEnd = OwnedSocket(ends[1]);
    try {
        // Host, port and hints are captured by copy, as the caller may return while the lookup
        // still runs.
        std::thread([shared, host, port, hints] { runLookup(*shared, host, port, hints); }).detach();
    } catch (const std::system_error&) {
        return lookUpHere(host, port, hints);
    }
    switch (waitReadableUnlessInterrupted(shared->readEnd.get(), deadline)) {
    case WaitEnd::Ready: break;
    case WaitEnd::TimedOut: return {{}, 0, true};
    case WaitEnd::Interrupted: throwIfInterrupted(); return {{}, 0, true};
    }
    const std::lock_guard<std::mutex> guard(shared->mutex);
    return {std::move(shared->addresses), shared->error, false};
}

}  // namespace platform::net
