#include "events/EventSinkServer.h"

#include "events/EventSessionLoops.h"
#include "events/EventSinkSessions.h"
#include "events/EventTroubleLog.h"
#include "events/LocalNetwork.h"
#include "net/TlsContext.h"

#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace vantrel::events {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

constexpr const char* kEventSinkCiphers = "ECDHE+AESGCM:ECDHE+CHACHA20:DHE+AESGCM:!aNULL:!MD5:!DSS:!RC4:!DES:!3DES";
constexpr std::chrono::seconds kEventSinkStopWait{5};
constexpr std::chrono::seconds kTroubleCountsCheck{10};
// Loops serving the connections, each on a thread of its own: parsing, the Ack
// and the alert's properties of many senders go on side by side. Four is what
// the bench measured (bench/README.md); each loop holds three descriptors.
constexpr unsigned kEventSessionLoopsMax = 4;

unsigned eventSessionLoopCount() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, kEventSessionLoopsMax);
}

struct EventListenerContext {
    std::mutex startMutex;
    std::mutex listMutex;
    std::vector<std::shared_ptr<EventListener>> listeners;
    std::shared_ptr<EventSessionTable> sessions;
    EventSessionLoops sessionLoops{eventSessionLoopCount()};
    // The acceptors, their back-off and the stop. Destroyed first: an accept
    // still queued there holds a socket of a session loop.
    asio::io_context io;
    // When the counts of refused requests are written; armed while listening.
    asio::steady_timer troubleCounts{io};
    bool troubleCountsArmed = false;
    std::atomic<bool> startsAllowed{true};
};

EventListenerContext& eventListenerContext() {
    static EventListenerContext context;
    return context;
}

std::vector<std::string> eventBindAddresses() {
    std::vector<std::string> addresses = listEventBindAddresses();
    if (addresses.empty()) std::cerr << "eventsink: no physical interfaces found; binding loopback only\n";
    addresses.push_back(loopbackAddress());
    return addresses;
}

// The HTTPS listeners' context; null, with the reason on standard error, when
// the certificate cannot be used.
std::shared_ptr<pelk::net::TlsContext> serverTlsContext(const std::string& certificatePath) {
    std::shared_ptr<pelk::net::TlsContext> tls = pelk::net::makeTlsContext(pelk::net::TlsRole::Server, false);
    tls->set_options(asio::ssl::context::no_compression);
    if (!pelk::net::restrictCiphers(*tls, kEventSinkCiphers)) {
        std::cerr << "Error: Failed to set TLS cipher list\n";
        return nullptr;
    }
    pelk::net::skipPeerVerification(*tls);
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(certificatePath, ignored)) {
        std::cerr << "Certificate not found: " << certificatePath << "\n";
        return nullptr;
    }
    const pelk::net::CertificateLoad load = pelk::net::useCertificateFiles(*tls, certificatePath, certificatePath);
    if (load != pelk::net::CertificateLoad::Loaded) {
        std::cerr << (load == pelk::net::CertificateLoad::CertificateUnusable ? "The certificate could not be loaded"
                                                                             : "The private key could not be loaded")
                  << "\nCheck if private key is available in file: " << certificatePath << "\n";
        return nullptr;
    }
    return tls;
}

void bindEventListeners(EventListenerContext& context, std::uint16_t port,
                        const std::shared_ptr<pelk::net::TlsContext>& tls) {
    const char* scheme = tls ? "https" : "http";
    for (const std::string& text : eventBindAddresses()) {
        boost::system::error_code error;
        const asio::ip::address address = asio::ip::make_address(text, error);
        if (error) {
            std::cerr << "eventsink: invalid bind address " << text << ": " << error.message() << "\n";
            continue;
        }
        std::cout << "eventsink: binding " << scheme << " on " << text << ":" << port << "\n" << std::flush;
        auto listener = std::make_shared<EventListener>(context.io, context.sessionLoops, tls, context.sessions);
        listener->start(tcp::endpoint(address, port));
        std::lock_guard<std::mutex> lock(context.listMutex);
        context.listeners.push_back(std::move(listener));
    }
}

// The counts of refused requests come once a minute for each sender; looked
// for more often, so a count is at most this late.
void writeTroubleCountsInTurn(EventListenerContext& context) {
    context.troubleCounts.expires_after(kTroubleCountsCheck);
    context.troubleCounts.async_wait([&context](const boost::system::error_code& error) {
        if (error) return;  // cancelled at the close
        writeDueEventTroubles(false);
        writeTroubleCountsInTurn(context);
    });
}

void closeEventListeners(EventListenerContext& context) {
    std::lock_guard<std::mutex> lock(context.listMutex);
    for (const auto& listener : context.listeners) listener->close();
    context.listeners.clear();
    context.troubleCounts.cancel();
    context.troubleCountsArmed = false;
    writeDueEventTroubles(true);
    // The next start begins with a bound and notices of its own.
    context.sessions.reset();
}

// Under the start lock: false when nothing was started.
bool openEventListeners(EventListenerContext& context, std::uint16_t port, const std::string& certificatePath) {
    if (!isPortFree(port)) {
        std::cerr << "Port " << port << " is already in use. Please use an unused port.\n";
        return false;
    }
    if (context.io.stopped()) context.io.restart();
    if (!context.sessions) context.sessions = std::make_shared<EventSessionTable>(eventSessionCap());
    std::shared_ptr<pelk::net::TlsContext> tls;
    if (!certificatePath.empty()) {
        tls = serverTlsContext(certificatePath);
        if (!tls) return false;
    }
    bindEventListeners(context, port, tls);
    if (!context.troubleCountsArmed) {
        context.troubleCountsArmed = true;
        writeTroubleCountsInTurn(context);
    }
    return true;
}

}  // namespace

int startEventListener(std::uint16_t port, const std::string& certificatePath) {
    EventListenerContext& context = eventListenerContext();
    std::optional<EventSessionLoops::Threads> loopThreads;
    {
        std::lock_guard<std::mutex> lock(context.startMutex);
        // A stop came first: there is nothing left to run.
        if (!context.startsAllowed) return 0;
        // With the receivers of both ports, the first start runs the loops.
        // They run before the first accept is begun: a connection takes its
        // loop when its accept begins, and one begun earlier would be served
        // on the acceptors' thread.
        loopThreads.emplace(context.sessionLoops.start());
        if (!openEventListeners(context, port, certificatePath)) {
            if (loopThreads->owned()) context.sessionLoops.stop();
            return -1;
        }
    }
    // Until the stop; then the loop threads are waited for.
    runEventLoop(context.io);
    return 0;
}

void stopEventListener() {
    EventListenerContext& context = eventListenerContext();
    context.startsAllowed = false;
    std::lock_guard<std::mutex> lock(context.startMutex);
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> closed = done->get_future();
    asio::post(context.io, [&context, done] {
        closeEventListeners(context);
        done->set_value();
    });
    if (context.io.stopped()) context.io.restart();
    // Runs the close itself when no listener thread runs the loop.
    const auto deadline = std::chrono::steady_clock::now() + kEventSinkStopWait;
    while (closed.wait_for(std::chrono::seconds(0)) != std::future_status::ready &&
           std::chrono::steady_clock::now() < deadline) {
        context.io.poll_one();
    }
    context.io.stop();
    context.sessionLoops.stop();
}

void allowEventListenerStarts() { eventListenerContext().startsAllowed = true; }

}  // namespace vantrel::events
