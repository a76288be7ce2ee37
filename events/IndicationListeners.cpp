/*
 * Runs each kind of listener, HTTP or HTTPS, on a thread of its own and keeps the threads until
 * they are joined. A start publishes a slot with port, path and delivery, and the new thread reads
 * it back by index. A mutex guards the thread list, and an atomic flag for each kind keeps a
 * second thread from running the same listener. Stopping ends the listeners, joins the threads and
 * only then clears slots and flags.
 */
#include "events/IndicationListeners.h"

#include "events/EventSinkServer.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace vantrel::events {
namespace {

struct ListenerThreads {
    std::mutex mutex;
    std::vector<std::thread> threads;
    std::array<std::atomic_flag, 2> running{};
};

ListenerThreads& listenerThreads() {
    static ListenerThreads threads;
    return threads;
}

void eventListenerThread(int index) {
    std::shared_ptr<const EventListenerSlot> slot = eventListenerSlot(index);
    if (!slot || listenerThreads().running[static_cast<std::size_t>(index)].test_and_set()) return;
    if (startEventListener(static_cast<std::uint16_t>(slot->port), slot->certificatePath) == -1) {
        // A failed start gives the flag back so that a later thread can try again; after a success
        // it stays set until stopEventListeners.
        listenerThreads().running[static_cast<std::size_t>(index)].clear();
        std::fprintf(stderr, "Error: Failed to start %s event listener on port %d\n",
                     index == kHttpsListener ? "HTTPS" : "HTTP", slot->port);
    }
}

int startEventListenerThread(int port, const std::string& certificatePath, const std::string& path,
                             EventCallbackRecord* record, std::FILE* outputFile) {
    const int index = certificatePath.empty() ? kHttpListener : kHttpsListener;
    auto slot = std::make_shared<EventListenerSlot>();
    // A kind already registered keeps its port, certificate and path, whatever the new arguments
    // say; only the delivery and a given output file are replaced. The change is made on a copy,
    // as the published slot is const and a thread may hold it.
    if (auto existing = eventListenerSlot(index)) {
        *slot = *existing;
    } else {
        slot->port = port;
        slot->certificatePath = certificatePath;
        slot->path = path.empty() ? "/eventsink" : path;
    }
    slot->delivery = {eventToPropertyList, record};
    if (outputFile != nullptr) slot->outputFile = outputFile;
    setEventListenerSlot(index, std::move(slot));
    allowEventListenerStarts();
    try {
        ListenerThreads& threads = listenerThreads();
        std::lock_guard<std::mutex> lock(threads.mutex);
        threads.threads.emplace_back(eventListenerThread, index);
    } catch (const std::system_error&) {
        return -1;
    }
    return 0;
}

}  // namespace

std::unique_ptr<IndicationListener> startIndicationListener(int port, const std::string& certificatePath,
                                                            const std::string& path, AlertMapCallback callback,
                                                            const void* userData, std::FILE* outputFile) {
    auto listener = std::make_unique<IndicationListener>();
    listener->callback = callback;
    listener->userData = userData;
    // The record keeps the listener's raw address, which stays the same when the unique_ptr is
    // handed to the caller.
    listener->callbackRecord = std::make_unique<EventCallbackRecord>(EventCallbackRecord{forwardAsMap, listener.get()});
    if (startEventListenerThread(port, certificatePath, path, listener->callbackRecord.get(), outputFile) != 0) {
        return nullptr;
    }
    return listener;
}

int stopEventListeners() {
    stopEventListener();
    ListenerThreads& threads = listenerThreads();
    std::vector<std::thread> ended;
    {
        std::lock_guard<std::mutex> lock(threads.mutex);
        // Taken out under the lock but joined without it, so a slow join does not hold up the
        // mutex.
        ended.swap(threads.threads);
    }
    for (std::thread& thread : ended) thread.join();
    clearEventListenerSlots();
    for (auto& flag : threads.running) flag.clear();
    return 0;
}

}  // namespace vantrel::events
