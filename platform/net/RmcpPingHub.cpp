/*
 * Lets blocking callers share one unconnected UDP socket and one worker thread for their presence
 * pings. A caller puts a Request on submitted_ and waits on it; the thread takes it over, files it
 * in pending_ by peer and in deadlines_ by time, sends the ping, and answers through finish when a
 * reply, a reported ICMP error or the deadline comes. Callers and thread share submitted_,
 * sleeping_ and stop_ under mutex_, while the two maps belong to the thread. A Request must not be
 * touched once answered, since its caller may have returned by then.
 */
#include "platform/net/RmcpPingHub.h"

#include "platform/net/RmcpPing.h"

#include <arpa/inet.h>
#include <cerrno>
#include <condition_variable>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <system_error>

namespace platform::net {

namespace {

// Datagrams moved by one sendmmsg or recvmmsg.
constexpr unsigned kBatch = 64;
// Reads in a row that fail without draining the socket before the thread
// moves on: an error the kernel reports once (sk_err) is followed by data.
constexpr int kReadErrorsInARow = 4;

// Puts the address above the 16 port bits, so different peers never share a key: address
// 0x01020304 and port 623 (0x026F) give 0x01020304026F.
std::uint64_t keyOf(std::uint32_t address, std::uint16_t port) { return (std::uint64_t{address} << 16) | port; }

// Turns network byte order back into host order, so that a sender's key equals the one ping made
// for that peer.
std::uint64_t keyOf(const sockaddr_in& peer) { return keyOf(ntohl(peer.sin_addr.s_addr), ntohs(peer.sin_port)); }

OwnedSocket openPingSocket() {
    OwnedSocket udp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP));
    const int on = 1;
    // Without it an unconnected socket hears of no unreachable port, and each
    // silent host would hold its caller for the whole wait.
    if (!udp || ::setsockopt(udp.get(), IPPROTO_IP, IP_RECVERR, &on, sizeof on) != 0)
        throw std::system_error(errno, std::generic_category(), "RMCP ping socket");
    return udp;
}

OwnedSocket openWakeEvent() {
    OwnedSocket event(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!event) throw std::system_error(errno, std::generic_category(), "RMCP ping wake event");
    return event;
}

// The errors a connected socket reports, so that its ping ends at once:
// those the kernel counts as hard (every unreachable code but "fragmentation
// needed", and a parameter problem).
bool endsThePing(const sock_extended_err& error) {
    if (error.ee_origin != SO_EE_ORIGIN_ICMP) return false;
    return (error.ee_type == ICMP_DEST_UNREACH && error.ee_code != ICMP_FRAG_NEEDED) || error.ee_type == ICMP_PARAMETERPROB;
}

}  // namespace

// Lives on the stack of ping; the hub's plain pointers to it stay valid because ping returns only
// after answer has set done.
struct RmcpPingHub::Request {
    sockaddr_in to{};
    std::uint64_t key = 0;
    Clock::time_point deadline;
    int result = kRmcpNoResponse;
    bool received = false;
    bool done = false;
    // The answer's own lock, so that answering one caller never holds up
    // the others, nor those still handing in their pings.
    std::mutex mutex;
    std::condition_variable answered;

    void answer(int outcome, bool heard) {
        std::lock_guard lock(mutex);
        result = outcome;
        received = heard;
        done = true;
        // Notified with the lock still held: otherwise the caller could see done, return and
        // destroy the condition variable before this call reaches it.
        answered.notify_one();
    }
};

// thread_ is declared last and so starts last, when the members that run uses are already built.
RmcpPingHub::RmcpPingHub() : udp_(openPingSocket()), wake_(openWakeEvent()), thread_([this] { run(); }) {}

RmcpPingHub::~RmcpPingHub() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    const std::uint64_t one = 1;
    (void)!::write(wake_.get(), &one, sizeof one);
    thread_.join();
}

int RmcpPingHub::ping(std::uint32_t address, std::uint16_t port, std::chrono::milliseconds wait, bool& received) {
    Request request;
    request.to.sin_family = AF_INET;
    request.to.sin_port = htons(port);
    request.to.sin_addr.s_addr = htonl(address);
    request.key = keyOf(address, port);
    // A wait of zero or less still sends the ping, but expire ends it in the same round unless a
    // reply is already there.
    request.deadline = Clock::now() + (wait.count() > 0 ? wait : std::chrono::milliseconds::zero());
    {
        std::lock_guard lock(mutex_);
        submitted_.push_back(&request);
        // Clearing the flag here lets the first of several callers pay for the wake-up; the others
        // find it false and only queue their request.
        if (sleeping_) {
            sleeping_ = false;
            const std::uint64_t one = 1;
            (void)!::write(wake_.get(), &one, sizeof one);
        }
    }
    std::unique_lock lock(request.mutex);
    request.answered.wait(lock, [&] { return request.done; });
    received = request.received;
    return request.result;
}

void RmcpPingHub::run() {
    std::vector<Request*> fresh;
    for (;;) {
        {
            std::lock_guard lock(mutex_);
            if (stop_) break;
            // fresh is empty at this point, so the swap empties submitted_ and the lock is held
            // only for a moment.
            fresh.swap(submitted_);
        }
        admit(fresh);
        sendAll(fresh);
        fresh.clear();
        // Replies are read before deadlines are checked, so a pong already queued in the socket
        // wins over a wait that has just run out.
        readReplies();
        readErrors();
        expire(Clock::now());
        waitForWork();
    }
    // Nobody should be waiting by now; whoever is gets no answer.
    std::lock_guard lock(mutex_);
    // A request sits either in submitted_ or in pending_, never in both, so each one is answered
    // once.
    for (Request* request : submitted_) fresh.push_back(request);
    submitted_.clear();
    for (auto& [key, pending] : pending_) fresh.push_back(pending.request);
    pending_.clear();
    for (Request* request : fresh) request->answer(kRmcpNoResponse, false);
}

// Files the new requests and closes the gaps left by rejected ones: of A, B and a second A, the
// last is answered at once and fresh shrinks to A, B. Because pending_ fills during the loop,
// duplicates within one batch are caught too.
void RmcpPingHub::admit(std::vector<Request*>& fresh) {
    std::size_t kept = 0;
    for (Request* request : fresh) {
        if (pending_.contains(request->key)) {
            // A second ping to the same peer could not be told from the first.
            request->answer(kRmcpNoResponse, false);
            continue;
        }
        // Both maps get their entry together, and the stored multimap iterator stays valid while
        // other deadlines come and go.
        pending_.emplace(request->key, Pending{request, deadlines_.emplace(request->deadline, request->key)});
        fresh[kept++] = request;
    }
    fresh.resize(kept);
}

void RmcpPingHub::sendAll(const std::vector<Request*>& fresh) {
    static const auto bytes = presencePingBytes();
    iovec payload{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    mmsghdr messages[kBatch] = {};
    for (std::size_t start = 0; start < fresh.size();) {
        const auto count = static_cast<unsigned>(std::min<std::size_t>(kBatch, fresh.size() - start));
        for (unsigned i = 0; i < count; ++i) {
            messages[i] = mmsghdr{};
            messages[i].msg_hdr.msg_name = &fresh[start + i]->to;
            messages[i].msg_hdr.msg_namelen = sizeof(sockaddr_in);
            messages[i].msg_hdr.msg_iov = &payload;
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int sent = ::sendmmsg(udp_.get(), messages, count, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        // If 10 of 64 go out, start moves on by 10, the request now at start is finished as
        // failed, and the next batch begins after it. A call that sends nothing still moves on by
        // one, so the loop ends.
        start += sent > 0 ? static_cast<std::size_t>(sent) : 0;
        // The one that failed gets no answer, as a failed send gave none.
        if (sent < static_cast<int>(count)) finish(fresh[start++]->key, kRmcpNoResponse, false);
    }
}

void RmcpPingHub::readReplies() {
    // One byte more than a pong, so that a longer reply is told from a pong.
    std::uint8_t buffers[kBatch][kPresencePongSize + 1];
    sockaddr_in senders[kBatch];
    iovec parts[kBatch];
    mmsghdr messages[kBatch];
    for (int failures = 0; failures < kReadErrorsInARow;) {
        for (unsigned i = 0; i < kBatch; ++i) {
            parts[i] = iovec{buffers[i], sizeof buffers[i]};
            messages[i] = mmsghdr{};
            messages[i].msg_hdr.msg_name = &senders[i];
            messages[i].msg_hdr.msg_namelen = sizeof senders[i];
            messages[i].msg_hdr.msg_iov = &parts[i];
            messages[i].msg_hdr.msg_iovlen = 1;
        }
        const int count = ::recvmmsg(udp_.get(), messages, kBatch, MSG_DONTWAIT, nullptr);
        if (count < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK) return;
            ++failures;
            continue;
        }
        failures = 0;
        for (int i = 0; i < count; ++i) {
            if (messages[i].msg_hdr.msg_namelen != sizeof(sockaddr_in) || senders[i].sin_family != AF_INET) continue;
            // A longer datagram is cut to the buffer, so one of 40 bytes shows a length of 29 and
            // fails the check for 28.
            const auto length = static_cast<std::ptrdiff_t>(messages[i].msg_len);
            finish(keyOf(senders[i]), checkPresencePong(buffers[i], length), true);
        }
        // A batch that is not full means the socket has been drained.
        if (count < static_cast<int>(kBatch)) return;
    }
}

void RmcpPingHub::readErrors() {
    for (;;) {
        std::uint8_t original[kPresencePingSize];
        iovec part{original, sizeof original};
        // For the error queue the kernel fills in the address the failed datagram was sent to, not
        // the router that reported it, so it yields the key of the ping.
        sockaddr_in destination{};
        alignas(cmsghdr) char control[256];
        msghdr message{};
        message.msg_name = &destination;
        message.msg_namelen = sizeof destination;
        message.msg_iov = &part;
        message.msg_iovlen = 1;
        message.msg_control = control;
        message.msg_controllen = sizeof control;
        if (::recvmsg(udp_.get(), &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
            if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_RECVERR) continue;
            const auto* error = reinterpret_cast<const sock_extended_err*>(CMSG_DATA(c));
            if (endsThePing(*error)) finish(keyOf(destination), kRmcpNoResponse, false);
        }
    }
}

void RmcpPingHub::expire(Clock::time_point now) {
    // The loop ends because finish removes the deadline together with its pending entry; the key
    // is passed by value and outlives that removal.
    while (!deadlines_.empty() && deadlines_.begin()->first <= now)
        finish(deadlines_.begin()->second, kRmcpNoResponse, false);
}

void RmcpPingHub::finish(std::uint64_t key, int result, bool received) {
    const auto found = pending_.find(key);
    if (found == pending_.end()) return;  // not asked for, or answered already
    // The pointer is taken out and both entries are erased before answer, after which the Request
    // may no longer exist.
    Request* request = found->second.request;
    deadlines_.erase(found->second.due);
    pending_.erase(found);
    request->answer(result, received);
}

void RmcpPingHub::waitForWork() {
    int timeout = -1;
    if (!deadlines_.empty()) {
        // Rounded up: with 0.3 ms left, a timeout of 0 would make the thread spin until the
        // deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadlines_.begin()->first - Clock::now());
        timeout = left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }
    {
        std::lock_guard lock(mutex_);
        // Testing the queue and setting sleeping_ under one lock leaves no gap: a ping queued
        // earlier is seen here, a later one writes to wake_.
        if (stop_ || !submitted_.empty()) return;
        sleeping_ = true;
    }
    // poll reports POLLERR unasked, so queued ICMP errors also end the sleep.
    pollfd entries[2] = {{udp_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
    (void)::poll(entries, 2, timeout);
    {
        std::lock_guard lock(mutex_);
        sleeping_ = false;
    }
    // Reading resets the event's counter; left alone, it would make every later poll return at
    // once.
    if ((entries[1].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        (void)!::read(wake_.get(), &count, sizeof count);
    }
}

}  // namespace platform::net
