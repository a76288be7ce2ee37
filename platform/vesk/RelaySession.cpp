/*
 * Takes one accepted connection from its first byte to its end. run() gets the wanted endpoint
 * from the SOCKS5 request or the listener's port, asks the filter, opens the relay tunnel, answers
 * a SOCKS5 client and then leaves the copying to two pump coroutines. run() and the pumps each
 * hold a shared pointer to the session, so it lives until the last of them finishes. close() stops
 * a step by closing the sockets under it, which makes the pending operation fail. The members have
 * no lock, since the session stays on the I/O thread.
 */
#include "platform/vesk/RelaySession.h"

#include "net/HttpConnect.h"
#include "net/TlsSession.h"
#include "platform/vesk/BytePump.h"
#include "platform/vesk/RelayClient.h"
#include "platform/vesk/RelayConnection.h"
#include "platform/vesk/VeskLog.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/system_error.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace platform::vesk {
namespace asio = boost::asio;
using asio::use_awaitable;
using namespace pelk::net;

namespace {

// Time allowed for the SOCKS5 request and the relay set-up together.
constexpr auto kSetupTime = std::chrono::seconds(30);

std::uint16_t portNumber(const std::string& text) {
    return static_cast<std::uint16_t>(std::stoul(text));
}

// Maps the refusals of the relay server: 403 and 407 become kSocksNotAllowed, another status such
// as 502 becomes kSocksHostUnreachable.
Socks5ReplyCode replyForStatus(int status) {
    if (status >= 200 && status < 300) return kSocksSucceeded;
    if (status == 403 || status == 407) return kSocksNotAllowed;
    return kSocksHostUnreachable;
}

}  // namespace

// The owner keeps only a raw pointer, which the destructor takes out again, so the owner must
// outlive the session.
RelaySession::RelaySession(RelayClient& owner, asio::ip::tcp::socket client)
    : owner_(owner), client_(std::move(client)), resolver_(owner.context()), deadline_(owner.context()) {
    owner_.add(this);
}

RelaySession::~RelaySession() { owner_.remove(this); }

// May run more than once, as both pumps end with it: errors from closing a closed socket are
// ignored. `relay_` is null until openRelay() has made the stream.
void RelaySession::close() {
    boost::system::error_code ignored;
    resolver_.cancel();
    deadline_.cancel();
    client_.close(ignored);
    if (relay_) relay_->next_layer().socket().close(ignored);
}

asio::awaitable<void> RelaySession::run(std::shared_ptr<RelaySession> self) {
    // The timer holds a weak pointer: a shared one would keep a session that was refused early,
    // and its client socket, alive until the 30 seconds are over.
    std::weak_ptr<RelaySession> weak = self;
    self->deadline_.expires_after(kSetupTime);
    self->deadline_.async_wait([weak](const boost::system::error_code& error) {
        if (error) return;
        if (auto session = weak.lock()) session->close();
    });
    // A forward connection has no reply to wait for: a refusal or failure
    // just closes it.
    const bool socks = self->owner_.listener() == ListenerKind::Socks5;
    try {
        // g++ 12 mishandles a co_await inside a conditional expression.
        std::optional<Endpoint_t> device;
        if (socks)
            device = co_await self->readRequest();
        else
            device = self->forwardEndpoint();
        if (!device) co_return;
        // The filter may rewrite the endpoint, and what it leaves is used from here on: if it
        // turns port 22 into 2222, the CONNECT and the SOCKS5 reply are both given 2222.
        if (!self->owner_.settings().allows(*device)) {
            log(kLogError, "filter refused " + connectAuthority(device->host, device->port));
            if (socks) co_await self->reply(kSocksNotAllowed, *device);
            co_return;
        }
        std::string early;
        Socks5ReplyCode result = co_await self->openRelay(*device, early);
        if (socks) co_await self->reply(result, *device);
        if (result != kSocksSucceeded) co_return;
        self->deadline_.cancel();
        self->sendAtOnce();
        // Bytes that came with the CONNECT answer go out after the SOCKS5 reply and before
        // pumpToClient starts, or the client would get them out of order.
        if (!early.empty()) co_await asio::async_write(self->client_, asio::buffer(early), use_awaitable);
        auto executor = co_await asio::this_coro::executor;
        asio::co_spawn(executor, pumpToRelay(self), asio::detached);
        asio::co_spawn(executor, pumpToClient(self), asio::detached);
    } catch (const boost::system::system_error&) {
        self->close();
    }
}

// What is relayed is mostly request and answer (an SSH tunnel carrying one
// SCSI request at a time): without TCP_NODELAY the tail of every answer waits
// on each of the two hops for the other side's delayed acknowledgement, about
// 40 ms a request.
void RelaySession::sendAtOnce() {
    boost::system::error_code ignored;
    client_.set_option(asio::ip::tcp::no_delay(true), ignored);
    relay_->next_layer().socket().set_option(asio::ip::tcp::no_delay(true), ignored);
}

asio::awaitable<std::optional<Endpoint_t>> RelaySession::readRequest() {
    std::array<std::uint8_t, 2> greeting{};
    co_await asio::async_read(client_, asio::buffer(greeting), use_awaitable);
    if (greeting[0] != 5) co_return std::nullopt;
    // The second greeting byte is the number of methods: 5, 1, 0 offers only method 0 and gets 5,
    // 0 back, while a list without 0 gets 5, 255 and ends the session.
    std::vector<std::uint8_t> methods(greeting[1]);
    co_await asio::async_read(client_, asio::buffer(methods), use_awaitable);
    bool noAuth = std::find(methods.begin(), methods.end(), 0) != methods.end();
    std::array<std::uint8_t, 2> choice{5, static_cast<std::uint8_t>(noAuth ? 0 : 0xFF)};
    co_await asio::async_write(client_, asio::buffer(choice), use_awaitable);
    if (!noAuth) co_return std::nullopt;

    std::array<std::uint8_t, 4> head{};
    co_await asio::async_read(client_, asio::buffer(head), use_awaitable);
    std::size_t addressSize = head[3] == kSocksIpv4 ? 4 : head[3] == kSocksIpv6 ? 16 : 0;
    if (head[3] == kSocksDomain) {
        std::uint8_t length = 0;
        co_await asio::async_read(client_, asio::buffer(&length, 1), use_awaitable);
        addressSize = length;
    }
    std::vector<std::uint8_t> address(addressSize);
    std::array<std::uint8_t, 2> port{};
    // The size is 0 for an unknown address type or an empty domain name; nothing more is read
    // then, because an unknown type does not tell where its address ends.
    if (addressSize > 0) co_await asio::async_read(client_, asio::buffer(address), use_awaitable);
    if (addressSize > 0) co_await asio::async_read(client_, asio::buffer(port), use_awaitable);

    Endpoint_t device;
    if (head[0] != 5 || head[1] != 1) {
        co_await reply(kSocksCommandNotSupported, device);
        co_return std::nullopt;
    }
    std::optional<std::string> host = socks5AddressText(head[3], address);
    if (!host) {
        co_await reply(kSocksAddressNotSupported, device);
        co_return std::nullopt;
    }
    device.host = *host;
    // High byte first: 1 and 187 give 256 + 187 = 443.
    device.port = std::to_string(port[0] << 8 | port[1]);
    co_return device;
}

// The local port of the accepted socket is the listener's: a connection to local port 8022 goes to
// port 8022 of the target.
std::optional<Endpoint_t> RelaySession::forwardEndpoint() const {
    boost::system::error_code error;
    auto local = client_.local_endpoint(error);
    if (error) return std::nullopt;
    return Endpoint_t{owner_.settings().snapshot().target, std::to_string(local.port())};
}

asio::awaitable<Socks5ReplyCode> RelaySession::openRelay(const Endpoint_t& device, std::string& early) {
    // A copy for this connection: it stays the same across the suspensions below, even when the
    // API changes the settings meanwhile.
    RelaySettings settings = owner_.settings().snapshot();
    std::string error;
    tls_ = makeRelayTlsContext(settings, error);
    if (!tls_) {
        log(kLogError, error);
        co_return kSocksGeneralFailure;
    }
    relay_ = makeRelayStream(owner_.context(), *tls_, settings.relayHost);
    RelayStep reached = RelayStep::Connect;
    bool tunnelAsked = false;
    // Captures by reference, so it names the step under way when it is called, not when it was
    // made.
    auto step = [&] {
        if (tunnelAsked) return "CONNECT " + connectAuthority(device.host, device.port);
        if (reached == RelayStep::Connect)
            return "connect to relay server " + connectAuthority(settings.relayHost, settings.relayPort);
        return std::string("TLS handshake with relay server");
    };
    try {
        co_await openRelayConnection(*relay_, resolver_, settings, reached);
        tunnelAsked = true;
        ConnectAnswer answer = co_await httpConnect(*relay_, device.host, device.port);
        if (answer.error) throw boost::system::system_error(answer.error);
        early = std::move(answer.early);
        if (answer.status < 200 || answer.status >= 300) {
            log(kLogError, step() + ": relay server answered " + answer.statusLine);
            co_return replyForStatus(answer.status);
        }
        log(kLogInfo, "relay connection to " + connectAuthority(device.host, device.port) + " open");
        co_return kSocksSucceeded;
    } catch (const boost::system::system_error& failure) {
        log(kLogError, step() + " failed: " + tlsFailureReason(*relay_, failure.code()));
    }
    co_return kSocksGeneralFailure;
}

asio::awaitable<void> RelaySession::reply(Socks5ReplyCode code, const Endpoint_t& device) {
    std::uint16_t port = device.port.empty() ? 0 : portNumber(device.port);
    std::vector<std::uint8_t> bytes = buildSocks5Reply(code, device.host, port);
    co_await asio::async_write(client_, asio::buffer(bytes), use_awaitable);
}

// Takes the shared pointer by value, which keeps the session alive in the coroutine frame. The
// close() at the end makes the other pump's pending read or write fail, so that one ends too.
asio::awaitable<void> RelaySession::pumpToRelay(std::shared_ptr<RelaySession> self) {
    co_await copyBytes(self->client_, *self->relay_);
    self->close();
}

asio::awaitable<void> RelaySession::pumpToClient(std::shared_ptr<RelaySession> self) {
    co_await copyBytes(*self->relay_, self->client_);
    self->close();
}

}  // namespace platform::vesk
