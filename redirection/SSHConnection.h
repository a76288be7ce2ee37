// One SSH tunnel attempt: connects to the SSH server (directly or through a
// SOCKS5 proxy), hands the socket to a backend for the SSH conversation and
// then pumps the forward channel: incoming bytes go to the sink, bytes given
// to Write go out. It runs on the owner's io_context; its end shows as the
// owner's run of that io_context returning. It is never reconnected.
#pragma once

#include "redirection/SSHBackend.h"
#include "redirection/SSHConf.h"
#include "redirection/SSHTunnelOptions.h"

#include "net/Socks5Client.h"
#include "net/Streams.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/system/error_code.hpp>

namespace vantrel {

// How far a tunnel attempt got before it ended, so that its owner can say
// what failed and what to check (the viewer's first-connection report).
enum class TunnelStage {
    // Still running, or closed by its owner.
    running,
    // The server's name gave no address.
    unresolved,
    // No TCP connection to the server (or through the SOCKS5 proxy).
    unreachable,
    // Certificate authentication: this build has no backend for it.
    noBackend,
    // The SSH protocol's start failed.
    sshHandshake,
    // The server's host key was refused (refusal() says why).
    hostKey,
    // The server refused our key.
    authentication,
    // The server opened no shell or no forward channel.
    channel,
    // The forward channel was open; what ended it lies behind the tunnel.
    opened,
};

struct TunnelOutcome {
    TunnelStage stage = TunnelStage::running;
    // What the failing step reported (a system error text, the SSH library's
    // last error); may be empty.
    std::string detail;
};

// Makes the backend for a configuration; tests and later backends plug in here.
using SSHBackendFactory = std::unique_ptr<ISSHBackend> (*)(const SSHConf& conf);

// Libssh2Backend for public-key authentication; nothing for certificate
// authentication, whose backend this build does not have.
std::unique_ptr<ISSHBackend> makeSSHBackend(const SSHConf& conf);

class CSSHConnection : public std::enable_shared_from_this<CSSHConnection> {
public:
    static constexpr std::size_t kReadBufferSize = 65536;
    // What one turn of the read pump hands to the sink before it lets the
    // io_context run the steps queued behind it (a close, a write): a peer
    // that keeps the channel full would otherwise hold them for as long as it
    // sends.
    static constexpr std::size_t kReadTurnBytes = 16 * kReadBufferSize;
    // What the console's replies not yet written may add up to (counted from
    // Write on) before the tunnel reads no more: a peer that keeps asking but
    // reads no replies would otherwise have us hold every reply it asked for.
    // Reading resumes once they have drained to half of it.
    static constexpr std::size_t kMaxUnwrittenBytes = 4u << 20;

    // Always owned by a shared pointer: every pending step holds one.
    // `options` must outlive the tunnel.
    static std::shared_ptr<CSSHConnection> create(boost::asio::io_context& io, const SSHConf* conf,
                                                  SSHBackendFactory factory = makeSSHBackend,
                                                  const SSHTunnelOptions* options = &consoleTunnelOptions());
    ~CSSHConnection();

    // Stores the sink and starts the attempt: resolves (on the calling thread)
    // and starts the connect. All later steps run on the io_context's thread.
    // The viewer's tunnel then runs the io_context here until the tunnel has
    // ended, and leaves it ready for the next tunnel.
    void async_resolve(INetEventSink* sink);
    // From any thread: the bytes go into the forward channel in call order.
    // The viewer's tunnel drops them while it has no backend yet.
    void Write(std::vector<std::uint8_t> data);
    // Whether the console's unwritten replies have reached kMaxUnwrittenBytes
    // (from any thread). The tunnel then reads nothing; a sink that holds
    // requests answers no more of them until its OnWriteRoom.
    bool writeBacklogFull() const
    {
        return unwrittenBytes_.load(std::memory_order_acquire) >= kMaxUnwrittenBytes;
    }
    // Closes the socket; a pending wait ends as a graceful close. A tunnel
    // closed before it has connected never starts its SSH conversation; one
    // closed during it (the backend blocks in it on the I/O thread) has its
    // socket shut down, so the conversation fails at once instead of holding
    // the close until its time-out.
    void close();
    // Whether the forward channel is open (from any thread).
    bool isConnected() const { return connected_.load(std::memory_order_acquire); }
    // Why this attempt ended for good: the server's host key could not be
    // verified, or the cloud relay refused the target; another attempt would
    // meet the same answer. Empty while nothing says so. Meant for the owner
    // once its run has returned.
    std::string refusal() const;
    // How far this attempt got. Meant for the owner once its run has returned.
    TunnelOutcome outcome() const;

private:
    CSSHConnection(boost::asio::io_context& io, const SSHConf* conf, SSHBackendFactory factory,
                   const SSHTunnelOptions* options);
    struct WriteJob;

    std::ostream& infoLog() const { return options_->info(); }
    std::ostream& errorLog() const { return options_->error(); }

    void startConnect(pelk::net::Endpoints endpoints);
    void takeProxyRefusal(const pelk::net::Socks5Result& result);
    int startSSH();
    // False when the tunnel was closed first: no conversation starts.
    bool enterConversation();
    void leaveConversation();
    void waitRead();
    void readThenWait();
    void ssh_sock_rd(const boost::system::error_code& error);
    void drainShell();
    void channelWrite(std::vector<std::uint8_t> data);
    void writePending();
    void waitToWrite(boost::asio::socket_base::wait_type wait);
    // `size` bytes of the replies were written or dropped; a paused read
    // resumes once they have drained far enough.
    void settleUnwritten(std::size_t size);
    bool retryWriteWaitingToRead();
    void dropPendingWrites();
    void resumeReading();
    void closeNow();
    bool closeRequested() const { return closeRequested_.load(std::memory_order_acquire); }

    // The viewer's steps.
    void viewerRun(pelk::net::Endpoints endpoints);
    void viewerReadPump(const boost::system::error_code& error);
    void viewerWrite(std::vector<std::uint8_t> data);
    void readBufferedForward();
    void viewerWaitRead();
    bool retryWriteJobsWaitingToRead();
    void queueWriteJob(const std::shared_ptr<WriteJob>& job);
    void runWriteJobs();
    bool runWriteJob(const std::shared_ptr<WriteJob>& job);
    void resumeWriteJobsWhen(boost::asio::socket_base::wait_type wait, const char* failure);
    const char* backendName() const;
    void noteOutcome(TunnelStage stage, std::string detail = {});

    INetEventSink* sink_ = nullptr;
    const SSHConf* conf_;
    std::array<std::uint8_t, kReadBufferSize> readBuffer_{};
    boost::asio::io_context& io_;
    pelk::net::TcpStream socket_;
    SSHBackendFactory factory_;
    std::unique_ptr<ISSHBackend> backend_;
    const SSHTunnelOptions* options_;
    // The console's replies not yet written whole, in order (I/O thread only).
    std::deque<std::vector<std::uint8_t>> pendingWrites_;
    std::size_t pendingOffset_ = 0;
    bool writeWaiting_ = false;
    // What the write's current wait is for, and which wait is current (a
    // retry supersedes the wait before it).
    bool writeWaitsToRead_ = false;
    // Bytes the forward channel took, console and viewer (I/O thread only):
    // tells a retried write that went out from one that waits again.
    std::uint64_t forwardWritten_ = 0;
    std::uint64_t writeWaitTicket_ = 0;
    // The console's replies from Write on until written or dropped.
    std::atomic<std::size_t> unwrittenBytes_{0};
    // The read pump stopped at the write backlog's bound (I/O thread only).
    bool readPaused_ = false;
    // The channel refused a write (I/O thread only).
    bool writeFailed_ = false;
    // The viewer's writes not yet written whole, in order, and whether the
    // first waits for the socket (I/O thread only).
    std::deque<std::shared_ptr<WriteJob>> writeJobs_;
    bool writeJobWaiting_ = false;
    bool writeJobWaitsToRead_ = false;
    std::uint64_t writeJobTicket_ = 0;
    bool pumpWaiting_ = false;
    std::uint64_t pumpTicket_ = 0;
    std::atomic<bool> backendCreated_{false};
    std::atomic<bool> connected_{false};
    std::atomic<bool> closeRequested_{false};
    // The options' counter when this tunnel was made (viewer).
    std::int32_t generation_ = 0;
    // The socket's descriptor while the backend's blocking conversation runs
    // on it, else -1; close() shuts it down from its own thread.
    std::mutex conversationMutex_;
    int conversationDescriptor_ = -1;
    mutable std::mutex refusalMutex_;
    std::string refusal_;
    TunnelOutcome outcome_;
};

}  // namespace vantrel
