/*
 * Decides whether a handover that came in on a relay connection may be opened, and bridges it to a
 * TCP connection on the local side. run() drives it: openLocal() yields an HTTP status, that
 * status is answered to the relay, and on 200 two copy coroutines take over, one for each
 * direction. The coroutines hold the tunnel by shared_ptr, so it lives until the last of them
 * finishes and its destructor reports the end through onEnd_.
 */
#include "platform/vesk/AlertTunnel.h"

#include "net/HttpConnect.h"
#include "net/Resolve.h"
#include "net/TcpConnect.h"
#include "platform/vesk/AlertWire.h"
#include "platform/vesk/BytePump.h"
#include "platform/vesk/VeskLog.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>

#include <chrono>

namespace platform::vesk {
namespace asio = boost::asio;
using asio::use_awaitable;
using pelk::net::connectAuthority;

namespace {

constexpr auto kLocalConnectTime = std::chrono::seconds(10);

// An alert endpoint is this computer. Its name may stand for a loopback
// address that nothing listens on (Debian gives the host name 127.0.1.1),
// while local servers listen on 127.0.0.1: that is tried after the others.
void addLoopbackFallback(pelk::net::Endpoints& endpoints) {
    const auto loopback = boost::asio::ip::address_v4::loopback();
    bool otherLoopback = false;
    for (const auto& endpoint : endpoints) {
        if (endpoint.address() == loopback) return;
        otherLoopback = otherLoopback || (endpoint.address().is_v4() && endpoint.address().is_loopback());
    }
    if (otherLoopback && !endpoints.empty()) endpoints.emplace_back(loopback, endpoints.front().port());
}

}  // namespace

// Members are initialised in the order of their declaration: relay_ already holds the stream when
// local_ and resolver_ take its executor, and tls_ outlives the stream made from it.
AlertTunnel::AlertTunnel(std::unique_ptr<pelk::net::TlsContext> tls, std::unique_ptr<pelk::net::TlsStream> relay,
                         Endpoint_t endpoint, std::string early, std::function<void(AlertTunnel*)> onEnd)
    : tls_(std::move(tls)), relay_(std::move(relay)), local_(relay_->get_executor()),
      resolver_(relay_->get_executor()), endpoint_(std::move(endpoint)), early_(std::move(early)),
      onEnd_(std::move(onEnd)) {}

AlertTunnel::~AlertTunnel() {
    // The last shared_ptr is gone by now, so the callback may use the pointer as a key but must
    // not try to share ownership again.
    if (onEnd_) onEnd_(this);
}

// Pending operations on either side fail with an error, which is what ends the coroutines waiting
// on them. Both copy directions call this, so it has to tolerate sockets that are already closed.
void AlertTunnel::close() {
    boost::system::error_code ignored;
    resolver_.cancel();
    local_.socket().close(ignored);
    relay_->next_layer().socket().close(ignored);
}

// The HTTP status of the handover's answer: 200 once the local side is open.
asio::awaitable<int> AlertTunnel::openLocal(const SettingsStore& settings) {
    const std::string asked = connectAuthority(endpoint_.host, endpoint_.port);
    // The relay may hand over only what was registered: anything else would
    // let it open connections from this computer wherever it likes.
    if (endpoint_.host != settings.snapshot().target) {
        log(kLogError, "alert handover for " + asked + " refused: not the registered endpoint");
        co_return 403;
    }
    if (!settings.allows(endpoint_)) {
        log(kLogError, "filter refused alert handover for " + asked);
        co_return 403;
    }
    const std::string local = connectAuthority(endpoint_.host, endpoint_.port);
    pelk::net::Resolved resolved = co_await pelk::net::resolveHost(resolver_, endpoint_.host, endpoint_.port);
    boost::system::error_code error = resolved.error;
    addLoopbackFallback(resolved.endpoints);
    if (!error) error = co_await pelk::net::connectTcp(local_, std::move(resolved.endpoints), kLocalConnectTime);
    if (error) {
        log(kLogError, "alert for " + asked + ": cannot connect to " + local + ": " + error.message());
        co_return 502;
    }
    log(kLogInfo, "alert for " + asked + " relayed to " + local);
    co_return 200;
}

asio::awaitable<void> AlertTunnel::run(std::shared_ptr<AlertTunnel> self, const SettingsStore& settings) {
    try {
        const int status = co_await self->openLocal(settings);
        const std::string answer = handoverAnswer(status);
        co_await asio::async_write(*self->relay_, asio::buffer(answer), use_awaitable);
        if (status != 200) {
            self->close();
            co_return;
        }
        // These bytes arrived together with the handover head and precede whatever the relay
        // stream delivers next, so they must be written before the copying starts.
        if (!self->early_.empty())
            co_await asio::async_write(self->local_, asio::buffer(self->early_), use_awaitable);
        auto executor = co_await asio::this_coro::executor;
        asio::co_spawn(executor, copyThenClose(self, true), asio::detached);
        asio::co_spawn(executor, copyThenClose(self, false), asio::detached);
    } catch (const boost::system::system_error&) {
        self->close();
    }
}

asio::awaitable<void> AlertTunnel::copyThenClose(std::shared_ptr<AlertTunnel> self, bool toLocal) {
    if (toLocal)
        co_await copyBytes(*self->relay_, self->local_);
    else
        co_await copyBytes(self->local_, *self->relay_);
    // The direction that ends first closes both sockets; the other one's pending read or write
    // then fails and it ends as well.
    self->close();
}

}  // namespace platform::vesk
