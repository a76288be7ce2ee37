#include "redirection/SSHConnection.h"

#include "core/Logger.h"
#include "net/ProxyUrl.h"
#include "net/Resolve.h"
#include "net/Socks5Client.h"
#include "net/Socks5Wire.h"
#include "net/TcpConnect.h"
#include "redirection/Libssh2Backend.h"
#include "redirection/Socks5FailureText.h"

#include <string>
#include <utility>

#include <sys/socket.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>

namespace vantrel {

namespace {

std::string codeText(const boost::system::error_code& error)
{
    return std::string(error.category().name()) + ":" + std::to_string(error.value());
}

// The step of the SSH conversation that a handshake result says failed.
TunnelStage handshakeStage(int result)
{
    switch (result) {
    case kSSHConnected: return TunnelStage::opened;
    case kSSHSessionInitFailed:
    case kSSHHandshakeFailed: return TunnelStage::sshHandshake;
    case kSSHHostKeyRefused: return TunnelStage::hostKey;
    case kSSHAuthFailed: return TunnelStage::authentication;
    case kSSHForwardFailed:
    case kSSHShellChannelFailed:
    case kSSHPtyFailed:
    case kSSHShellFailed: return TunnelStage::channel;
    }
    return TunnelStage::sshHandshake;
}

}  // namespace

std::unique_ptr<ISSHBackend> makeSSHBackend(const SSHConf& conf)
{
    if (conf.authMode == 1) {
        return nullptr;
    }
    return std::make_unique<Libssh2Backend>();
}

const SSHTunnelOptions& consoleTunnelOptions()
{
    static const SSHTunnelOptions options;
    return options;
}

std::shared_ptr<CSSHConnection> CSSHConnection::create(boost::asio::io_context& io, const SSHConf* conf,
                                                       SSHBackendFactory factory, const SSHTunnelOptions* options)
{
    return std::shared_ptr<CSSHConnection>(new CSSHConnection(io, conf, factory, options));
}

CSSHConnection::CSSHConnection(boost::asio::io_context& io, const SSHConf* conf, SSHBackendFactory factory,
                               const SSHTunnelOptions* options)
    : conf_(conf), io_(io), socket_(io), factory_(factory), options_(options)
{
    if (options_->generationCounter != nullptr) {
        generation_ = options_->generationCounter->fetch_add(1) + 1;
    }
}

CSSHConnection::~CSSHConnection() { backend_.reset(); }

void CSSHConnection::async_resolve(INetEventSink* sink)
{
    sink_ = sink;
    if (options_->viewer) {
        boost::asio::io_context resolveIo;
        pelk::net::Endpoints endpoints =
            pelk::net::resolveHostByDns(resolveIo, conf_->host, std::to_string(conf_->port));
        if (endpoints.empty()) {
            // The viewer's host may come from a portal's launch argument: the log escapes it.
            errorLog() << "resolve failed: " << conf_->host << std::endl;
            noteOutcome(TunnelStage::unresolved, conf_->host);
            return;
        }
        viewerRun(std::move(endpoints));
        return;
    }
    std::string host = conf_->host;
    std::string port = std::to_string(conf_->port);
    if (!conf_->proxyUrl.empty()) {
        std::string reason;
        const auto proxy = pelk::net::parseTunnelProxyUrl(conf_->proxyUrl, reason);
        if (!proxy) {
            errorLog() << reason << std::endl;
            return;
        }
        host = proxy->host;
        port = std::to_string(proxy->port);
        if (conf_->traceMode != 0) {
            infoLog() << "Using SOCKS5 proxy: " << host << ":" << port << std::endl;
        }
    }
    // A resolver of its own: running the owner's io_context here would run the
    // owner's other work too early.
    boost::asio::io_context resolveIo;
    pelk::net::Endpoints endpoints = pelk::net::resolveHostByDns(resolveIo, host, port);
    if (endpoints.empty()) {
        errorLog() << "async_resolve: can't resolve " << host << std::endl;
        noteOutcome(TunnelStage::unresolved, host);
        return;
    }
    startConnect(std::move(endpoints));
}

void CSSHConnection::startConnect(pelk::net::Endpoints endpoints)
{
    auto self = shared_from_this();
    boost::asio::co_spawn(
        io_,
        [self, endpoints = std::move(endpoints)]() -> boost::asio::awaitable<void> {
            const auto error = co_await pelk::net::connectTcp(self->socket_, endpoints, std::nullopt);
            if (error) {
                self->errorLog() << "async_connect: " << codeText(error) << std::endl;
                self->noteOutcome(TunnelStage::unreachable, error.message());
                co_return;
            }
            // A request-and-answer channel (USB redirection, RFB): the tail of
            // an answer must not wait for the peer's delayed acknowledgement.
            boost::system::error_code ignored;
            self->socket_.socket().set_option(boost::asio::ip::tcp::no_delay(true), ignored);
            if (!self->conf_->proxyUrl.empty() && !self->options_->viewer) {
                const auto result =
                    co_await pelk::net::socks5Connect(self->socket_, self->conf_->host, self->conf_->port, std::nullopt);
                self->takeProxyRefusal(result);
                if (result.outcome != pelk::net::Socks5Outcome::Connected) {
                    self->errorLog() << socks5FailureText(result, self->conf_->host) << std::endl;
                    self->noteOutcome(TunnelStage::unreachable, relayedTunnelFailureText(result, self->conf_->host));
                    self->closeNow();
                    co_return;
                }
                if (self->conf_->traceMode != 0) {
                    self->infoLog() << "SOCKS5: Successfully connected to " << self->conf_->host << ":"
                                    << self->conf_->port << std::endl;
                }
            }
            self->startSSH();
        },
        boost::asio::detached);
}

// The proxy (the cloud relay client) refuses a target by its rules: the
// relay server or the route's filter will refuse every later attempt alike,
// so the attempt ends for good instead of being retried until the owner
// gives up.
void CSSHConnection::takeProxyRefusal(const pelk::net::Socks5Result& result)
{
    if (!pelk::net::refusedByRule(result)) {
        return;
    }
    const std::string reason = pelk::net::relayRefusalText(conf_->host, conf_->port);
    {
        std::lock_guard<std::mutex> guard(refusalMutex_);
        refusal_ = reason;
    }
    if (sink_ != nullptr) {
        sink_->OnRefusal(reason);
    }
}

int CSSHConnection::startSSH()
{
    if (options_->viewer) {
        // Only the public-key backend is built; the line names no other.
        infoLog() << (conf_->authMode != 0 ? "SSH backend: none for certificate authentication"
                                           : "SSH backend: libssh2 (public key)")
                  << std::endl;
    }
    backend_ = factory_(*conf_);
    backendCreated_.store(backend_ != nullptr, std::memory_order_release);
    if (!backend_) {
        errorLog() << "certificate authentication is not available in this build" << std::endl;
        noteOutcome(TunnelStage::noBackend);
        return kSSHSessionInitFailed;
    }
    if (!enterConversation()) {
        closeNow();
        return kSSHSessionInitFailed;
    }
    const int result = backend_->handshake(socket_.socket(), *conf_);
    leaveConversation();
    noteOutcome(handshakeStage(result), result == kSSHConnected ? std::string() : backend_->failureDetail());
    if (result == kSSHHostKeyRefused) {
        {
            std::lock_guard<std::mutex> guard(refusalMutex_);
            refusal_ = backend_->refusal();
        }
        if (sink_ != nullptr) {
            sink_->OnRefusal(refusal());
        }
    }
    if (result != kSSHConnected) {
        return result;
    }
    if (closeRequested()) {
        closeNow();
        return result;
    }
    connected_.store(true, std::memory_order_release);
    readThenWait();
    return kSSHConnected;
}

// The handshake may already have taken the peer's first data off the socket
// (it comes right behind the channel's confirmation, for instance an RFB
// server's greeting) and kept it in the SSH library; the socket would then
// never become readable for it, and both sides would wait for each other.
// So the channel is read once before waiting for readiness.
void CSSHConnection::readThenWait()
{
    auto self = shared_from_this();
    boost::asio::post(io_, [self]() {
        const boost::system::error_code none;
        if (self->options_->viewer) {
            self->viewerReadPump(none);
        } else {
            self->ssh_sock_rd(none);
        }
    });
}

void CSSHConnection::waitRead()
{
    auto self = shared_from_this();
    socket_.socket().async_wait(boost::asio::ip::tcp::socket::wait_read,
                                [self](const boost::system::error_code& error) {
                                    if (self->options_->viewer) {
                                        self->viewerReadPump(error);
                                    } else {
                                        self->ssh_sock_rd(error);
                                    }
                                });
}

// At most a turn's worth each time: a shell that never stops sending would
// otherwise hold the close and everything queued behind this turn. The rest
// is read on the next turn.
void CSSHConnection::drainShell()
{
    std::vector<std::uint8_t> buffer(kReadBufferSize);
    for (std::size_t taken = 0; taken < kReadTurnBytes && !closeRequested();) {
        const int n = backend_->readShell(buffer.data(), buffer.size());
        if (n < 1) {
            return;
        }
        taken += static_cast<std::size_t>(n);
        infoLog() << "shell: " << std::string(reinterpret_cast<const char*>(buffer.data()), static_cast<std::size_t>(n))
                  << std::endl;
        if (backend_->shellEof()) {
            errorLog() << (options_->viewer ? "shell: server disconnected" : "wait_shell: server disconnected!")
                    << std::endl;
            return;
        }
    }
}

void CSSHConnection::ssh_sock_rd(const boost::system::error_code& error)
{
    if (error) {
        if (error == boost::system::errc::operation_canceled) {
            infoLog() << "ssh_sock_rd: gracefull closed" << std::endl;
        } else {
            errorLog() << "ssh_sock_rd: error " << codeText(error) << std::endl;
        }
        return;
    }
    if (!backend_ || !backend_->isConnected()) {
        errorLog() << "SSH session not fully initialized" << std::endl;
        return;
    }
    if (backend_->forwardEof()) {
        errorLog() << "channel read eof" << std::endl;
        return;
    }
    drainShell();
    // Whether the waiting write was tried, and wrote nothing, since the
    // channel last gave data.
    bool idleRetry = false;
    for (std::size_t taken = 0;;) {
        if (closeRequested()) {
            infoLog() << "ssh_sock_rd: gracefull closed" << std::endl;
            return;
        }
        if (writeBacklogFull()) {
            // The replies' drain resumes the pump (settleUnwritten).
            readPaused_ = true;
            retryWriteWaitingToRead();
            return;
        }
        if (taken >= kReadTurnBytes) {
            retryWriteWaitingToRead();
            readThenWait();
            return;
        }
        const int n = backend_->readForward(readBuffer_.data(), readBuffer_.size());
        if (n > 0) {
            sink_->OnRead(readBuffer_.data(), static_cast<std::size_t>(n));
            taken += static_cast<std::size_t>(n);
            idleRetry = false;
        } else if (n == kSSHWouldBlock || n == kSSHWouldBlockWrite) {
            // The write's try drains the socket into the SSH library too: the
            // channel is read again before waiting for the socket.
            if (!idleRetry && writeWaiting_ && writeWaitsToRead_) {
                idleRetry = !retryWriteWaitingToRead();
                continue;
            }
            waitRead();
            return;
        } else if (n == kSSHChannelClosed) {
            infoLog() << "channel read closed" << std::endl;
            return;
        } else {
            errorLog() << "channel read error err=" << n << std::endl;
            return;
        }
    }
}

void CSSHConnection::Write(std::vector<std::uint8_t> data)
{
    if (options_->viewer) {
        viewerWrite(std::move(data));
        return;
    }
    unwrittenBytes_.fetch_add(data.size(), std::memory_order_acq_rel);
    auto self = shared_from_this();
    boost::asio::post(io_, [self, data = std::move(data)]() mutable { self->channelWrite(std::move(data)); });
}

void CSSHConnection::channelWrite(std::vector<std::uint8_t> data)
{
    if (data.empty()) {
        return;
    }
    if (!backend_) {
        errorLog() << "channel write: backend not connected" << std::endl;
        settleUnwritten(data.size());
        return;
    }
    pendingWrites_.push_back(std::move(data));
    if (!writeWaiting_) {
        writePending();
    }
}

// Writes the queued replies in order. When the channel's window or the socket
// is full the write waits for the socket (readable: a window adjustment may
// come; writable: room to send) instead of retrying at once, so the thread
// does not spin while the server catches up and a close still ends the wait.
void CSSHConnection::writePending()
{
    while (!pendingWrites_.empty()) {
        const std::vector<std::uint8_t>& data = pendingWrites_.front();
        while (pendingOffset_ < data.size()) {
            const int n = backend_->writeForward(data.data() + pendingOffset_, data.size() - pendingOffset_);
            if (n > 0) {
                pendingOffset_ += static_cast<std::size_t>(n);
                forwardWritten_ += static_cast<std::size_t>(n);
                if (readPaused_) {
                    sink_->OnRepliesFlowing();
                }
                settleUnwritten(static_cast<std::size_t>(n));
                continue;
            }
            if (n == kSSHWouldBlock || n == kSSHWouldBlockWrite) {
                waitToWrite(n == kSSHWouldBlockWrite ? boost::asio::socket_base::wait_write
                                                     : boost::asio::socket_base::wait_read);
                return;
            }
            writeFailed_ = true;
            dropPendingWrites();
            if (n == kSSHChannelClosed) {
                infoLog() << "channel write closed" << std::endl;
            } else {
                errorLog() << "channel write error err=" << n << std::endl;
            }
            return;
        }
        pendingWrites_.pop_front();
        pendingOffset_ = 0;
    }
}

void CSSHConnection::waitToWrite(boost::asio::socket_base::wait_type wait)
{
    writeWaiting_ = true;
    writeWaitsToRead_ = wait == boost::asio::socket_base::wait_read;
    const std::uint64_t ticket = ++writeWaitTicket_;
    auto self = shared_from_this();
    socket_.socket().async_wait(wait, [self, ticket](const boost::system::error_code& error) {
        if (ticket != self->writeWaitTicket_) {
            // Superseded by a retry (retryWriteWaitingToRead).
            return;
        }
        self->writeWaiting_ = false;
        if (error) {
            // The tunnel is closing; its read side says so.
            self->dropPendingWrites();
            return;
        }
        self->writePending();
    });
}

// A write that waits for the socket to become readable waits for the
// server's window adjustment; the read pump's calls into the SSH library may
// have taken it off the socket already (a turn that no readiness started: a
// resumed or a continued one), and then the socket never becomes readable for
// it. So each turn of the pump ends by trying that write again; its wait is
// superseded. Only the pump does this, never the write, so the two never
// wake each other in turn. Whether the try wrote anything.
bool CSSHConnection::retryWriteWaitingToRead()
{
    if (!writeWaiting_ || !writeWaitsToRead_) {
        return false;
    }
    ++writeWaitTicket_;
    writeWaiting_ = false;
    const std::uint64_t before = forwardWritten_;
    writePending();
    return forwardWritten_ != before;
}

void CSSHConnection::settleUnwritten(std::size_t size)
{
    const std::size_t left = unwrittenBytes_.fetch_sub(size, std::memory_order_acq_rel) - size;
    if (!readPaused_ || left >= kMaxUnwrittenBytes / 2) {
        return;
    }
    readPaused_ = false;
    // Posted: the write loop that got here goes on first.
    auto self = shared_from_this();
    boost::asio::post(io_, [self]() { self->resumeReading(); });
}

void CSSHConnection::dropPendingWrites()
{
    std::size_t left = 0;
    for (const std::vector<std::uint8_t>& data : pendingWrites_) {
        left += data.size();
    }
    left -= pendingOffset_;
    pendingWrites_.clear();
    pendingOffset_ = 0;
    settleUnwritten(left);
}

// The sink answers what it held back before more is read, so the replies
// keep the requests' order; none is answered on a channel that took no more
// (the read side then meets its end).
void CSSHConnection::resumeReading()
{
    if (closeRequested()) {
        infoLog() << "ssh_sock_rd: gracefull closed" << std::endl;
        return;
    }
    if (!writeFailed_) {
        sink_->OnWriteRoom();
    }
    ssh_sock_rd({});
}

std::string CSSHConnection::refusal() const
{
    std::lock_guard<std::mutex> guard(refusalMutex_);
    return refusal_;
}

TunnelOutcome CSSHConnection::outcome() const
{
    std::lock_guard<std::mutex> guard(refusalMutex_);
    return outcome_;
}

void CSSHConnection::noteOutcome(TunnelStage stage, std::string detail)
{
    std::lock_guard<std::mutex> guard(refusalMutex_);
    outcome_ = {stage, std::move(detail)};
}

bool CSSHConnection::enterConversation()
{
    std::lock_guard<std::mutex> guard(conversationMutex_);
    if (closeRequested()) {
        return false;
    }
    conversationDescriptor_ = socket_.socket().native_handle();
    return true;
}

void CSSHConnection::leaveConversation()
{
    std::lock_guard<std::mutex> guard(conversationMutex_);
    conversationDescriptor_ = -1;
}

void CSSHConnection::close()
{
    closeRequested_.store(true, std::memory_order_release);
    {
        // The I/O thread is inside the conversation and owns the descriptor
        // until it leaves: the shutdown cannot meet a reused number.
        std::lock_guard<std::mutex> guard(conversationMutex_);
        if (conversationDescriptor_ >= 0) {
            ::shutdown(conversationDescriptor_, SHUT_RDWR);
        }
    }
    // The socket belongs to the io_context's thread; from any other thread the
    // close is handed to it.
    if (io_.get_executor().running_in_this_thread()) {
        closeNow();
        return;
    }
    auto self = shared_from_this();
    boost::asio::post(io_, [self]() { self->closeNow(); });
}

void CSSHConnection::closeNow()
{
    connected_.store(false, std::memory_order_release);
    boost::system::error_code ignored;
    socket_.socket().close(ignored);
}

}  // namespace vantrel
