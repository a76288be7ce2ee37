// The viewer's tunnel steps: the run of the shared io_context inside
// async_resolve, the read pump that waits for readiness, and write jobs that
// go out whole and in order, wait instead of spinning and drop data meant for
// an older tunnel.
#include "redirection/SSHConnection.h"

#include <string>
#include <utility>

#include <boost/asio/post.hpp>

namespace vantrel {

namespace {

std::string viewerTunnelCodeText(const boost::system::error_code& error)
{
    return std::string(error.category().name()) + ":" + std::to_string(error.value());
}

// WSAENOTSOCK: the handle went away under a pending wait.
constexpr int kViewerTunnelStaleSocket = 10009;

}  // namespace

struct CSSHConnection::WriteJob {
    std::vector<std::uint8_t> data;
    std::size_t offset = 0;
    std::int32_t generation = 0;
};

void CSSHConnection::viewerRun(pelk::net::Endpoints endpoints)
{
    startConnect(std::move(endpoints));
    // The next tunnel runs the same io_context, also when this run throws.
    struct Restart {
        boost::asio::io_context& io;
        ~Restart() { io.restart(); }
    } restart{io_};
    io_.run();
}

const char* CSSHConnection::backendName() const { return conf_->authMode == 1 ? "wolfSSH" : "libssh2"; }

void CSSHConnection::viewerReadPump(const boost::system::error_code& error)
{
    if (error) {
        if (error == boost::asio::error::operation_aborted || error.value() == kViewerTunnelStaleSocket) {
            infoLog() << "ssh read: socket closed (shutdown)" << std::endl;
        } else {
            const std::string category = error.category().name();
            errorLog() << "ssh read: " << category << ":" << error.value() << " (value=" << error.value()
                       << ", category=" << category << ", backend=" << backendName() << ")" << std::endl;
        }
        return;
    }
    if (!backend_ || !backend_->isConnected()) {
        errorLog() << "ssh read: backend not connected" << std::endl;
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
            infoLog() << "ssh read: socket closed (shutdown)" << std::endl;
            return;
        }
        if (taken >= kReadTurnBytes) {
            retryWriteJobsWaitingToRead();
            readThenWait();
            return;
        }
        const int n = backend_->readForward(readBuffer_.data(), readBuffer_.size());
        if (n > 0) {
            sink_->OnRead(readBuffer_.data(), static_cast<std::size_t>(n));
            taken += static_cast<std::size_t>(n);
            idleRetry = false;
            continue;
        }
        if (n == kSSHWouldBlock || n == kSSHChannelClosed) {
            // The end of the channel can come with its last data: waiting for
            // more readiness then would keep a dead tunnel open for good.
            if (n == kSSHChannelClosed && backend_->forwardEof()) {
                errorLog() << "channel read eof" << std::endl;
                return;
            }
            // The write's try drains the socket into the SSH library too: the
            // channel is read again before waiting for the socket.
            if (!idleRetry && writeJobWaiting_ && writeJobWaitsToRead_) {
                idleRetry = !retryWriteJobsWaitingToRead();
                continue;
            }
            viewerWaitRead();
            return;
        }
        if (n == kSSHWouldBlockWrite) {
            auto self = shared_from_this();
            socket_.socket().async_wait(boost::asio::ip::tcp::socket::wait_write,
                                        [self](const boost::system::error_code& waitError) {
                                            if (waitError) {
                                                self->errorLog() << "read wait_write: "
                                                                 << viewerTunnelCodeText(waitError) << std::endl;
                                                return;
                                            }
                                            self->viewerWaitRead();
                                        });
            return;
        }
        errorLog() << "channel read error: " << n << " (backend=" << backendName() << ")" << std::endl;
        return;
    }
}

void CSSHConnection::viewerWrite(std::vector<std::uint8_t> data)
{
    if (!backendCreated_.load(std::memory_order_acquire)) {
        return;
    }
    auto job = std::make_shared<WriteJob>();
    job->data = std::move(data);
    job->generation = generation_;
    boost::asio::post(io_, [self = shared_from_this(), job]() { self->queueWriteJob(job); });
}

// A job that has written part of its bytes and waits holds the ones behind it:
// the channel takes each message whole, in the order of the writes.
void CSSHConnection::queueWriteJob(const std::shared_ptr<WriteJob>& job)
{
    writeJobs_.push_back(job);
    if (!writeJobWaiting_) {
        runWriteJobs();
    }
}

void CSSHConnection::runWriteJobs()
{
    while (!writeJobs_.empty()) {
        if (!runWriteJob(writeJobs_.front())) {
            return;
        }
        writeJobs_.pop_front();
    }
}

// False while the job waits for the socket; true once it is done with,
// written or dropped.
bool CSSHConnection::runWriteJob(const std::shared_ptr<WriteJob>& job)
{
    if (options_->generationCounter->load() != job->generation) {
        infoLog() << "write: stale generation, discarding" << std::endl;
        return true;
    }
    if (!socket_.socket().is_open()) {
        infoLog() << "write: socket closed, discarding " << job->data.size() << " bytes" << std::endl;
        return true;
    }
    while (job->offset < job->data.size()) {
        const int n = backend_->writeForward(job->data.data() + job->offset, job->data.size() - job->offset);
        if (n > 0) {
            job->offset += static_cast<std::size_t>(n);
            forwardWritten_ += static_cast<std::size_t>(n);
        } else if (n == kSSHWouldBlock) {
            resumeWriteJobsWhen(boost::asio::socket_base::wait_read, "write wait_read: ");
            return false;
        } else if (n == kSSHWouldBlockWrite) {
            resumeWriteJobsWhen(boost::asio::socket_base::wait_write, "write wait_write: ");
            return false;
        } else if (n == kSSHChannelClosed) {
            infoLog() << "channel write closed" << std::endl;
            return true;
        } else {
            errorLog() << "channel write error: " << n << std::endl;
            return true;
        }
    }
    readBufferedForward();
    return true;
}

// A channel write also takes whatever the server sent off the socket and
// keeps it in the SSH library; the socket then never becomes readable for
// those bytes, so they are delivered here.
void CSSHConnection::readBufferedForward()
{
    // A turn posted or running reads them; a pump waiting for readiness is
    // superseded by a turn now.
    if (!pumpWaiting_) {
        return;
    }
    ++pumpTicket_;
    pumpWaiting_ = false;
    readThenWait();
}

void CSSHConnection::viewerWaitRead()
{
    pumpWaiting_ = true;
    const std::uint64_t ticket = ++pumpTicket_;
    auto self = shared_from_this();
    socket_.socket().async_wait(boost::asio::ip::tcp::socket::wait_read,
                                [self, ticket](const boost::system::error_code& error) {
                                    if (ticket != self->pumpTicket_) {
                                        return;
                                    }
                                    self->pumpWaiting_ = false;
                                    self->viewerReadPump(error);
                                });
}

// The viewer's form of retryWriteWaitingToRead.
bool CSSHConnection::retryWriteJobsWaitingToRead()
{
    if (!writeJobWaiting_ || !writeJobWaitsToRead_) {
        return false;
    }
    ++writeJobTicket_;
    writeJobWaiting_ = false;
    const std::uint64_t before = forwardWritten_;
    runWriteJobs();
    return forwardWritten_ != before;
}

void CSSHConnection::resumeWriteJobsWhen(boost::asio::socket_base::wait_type wait, const char* failure)
{
    writeJobWaiting_ = true;
    writeJobWaitsToRead_ = wait == boost::asio::socket_base::wait_read;
    const std::uint64_t ticket = ++writeJobTicket_;
    auto self = shared_from_this();
    socket_.socket().async_wait(wait, [self, failure, ticket](const boost::system::error_code& waitError) {
        if (ticket != self->writeJobTicket_) {
            return;
        }
        self->writeJobWaiting_ = false;
        if (waitError) {
            self->errorLog() << failure << viewerTunnelCodeText(waitError) << std::endl;
            self->writeJobs_.clear();
            return;
        }
        self->runWriteJobs();
    });
}

}  // namespace vantrel
