/*
 * Brings up an SSH session on a socket the caller has connected, then moves bytes through two
 * channels: a shell and a forward to a port on the server's own loopback. handshake does the whole
 * set-up with blocking calls in a fixed order, from key exchange through host key check and login
 * to the two channels, and a step that fails reports through fail and returns its own code. Once
 * the forward is open the session is non-blocking, and reads and writes answer with the tunnel's
 * would-block codes. Both channels share one libssh2 session, which must not be used from two
 * threads at once.
 */
#include "redirection/Libssh2Backend.h"

#include "core/Logger.h"
#include "core/VerboseSettings.h"
#include "redirection/KnownHosts.h"

#include <mutex>

namespace vantrel {

namespace {

// The server resolves this address, so it means the server's loopback, not this machine's.
constexpr const char* kForwardHost = "127.0.0.1";
// Its length is passed to libssh2 as a literal 8 in openShell; change both together.
constexpr const char* kPtyName = "kvmshell";
// Bounds each blocking call of the release, not the release as a whole.
constexpr long kReleaseTimeoutMs = 2000;

// libssh2_init sets up state for the whole process and is not thread-safe, so backends starting on
// several threads must pass through one call.
void initLibssh2Once()
{
    static std::once_flag once;
    std::call_once(once, [] { libssh2_init(0); });
}

// The context is the Libssh2Session given to libssh2_trace_sethandler. The text need not end in a
// null, so its length decides.
void onLibssh2Trace(LIBSSH2_SESSION*, void* context, const char* text, std::size_t length)
{
    auto* holder = static_cast<Libssh2Session*>(context);
    if (holder != nullptr && holder->traceSink) {
        holder->traceSink(std::string(text, length));
    }
}

// libssh2's would-block becomes the tunnel's, told apart by what the session
// waits for (the socket to become writable or readable); everything else
// passes unchanged.
int channelResult(LIBSSH2_SESSION* session, ssize_t result)
{
    if (result != LIBSSH2_ERROR_EAGAIN) {
        return static_cast<int>(result);
    }
    // When libssh2 waits for both directions, writing is reported, since output it still holds has
    // to leave first.
    return (libssh2_session_block_directions(session) & LIBSSH2_SESSION_BLOCK_OUTBOUND) != 0 ? kSSHWouldBlockWrite
                                                                                               : kSSHWouldBlock;
}

// libssh2 1.10 encrypts a packet one 16-byte block at a time, a call into
// the cipher for each, so the cipher's rounds are paid 4,096 times for each
// 64 KiB: AES-128 does 10 rounds where AES-256 does 14 (the library would
// take AES-256 first). Only counter-mode AES is offered, as before.
void preferCheapCiphers(LIBSSH2_SESSION* session)
{
    constexpr const char* kCiphers = "aes128-ctr,aes192-ctr,aes256-ctr";
    libssh2_session_method_pref(session, LIBSSH2_METHOD_CRYPT_CS, kCiphers);
    libssh2_session_method_pref(session, LIBSSH2_METHOD_CRYPT_SC, kCiphers);
}

}  // namespace

// Freeing the session can still produce trace lines; done in the destructor's body, it happens
// while traceSink exists. The pointer is null when the session could not be created.
Libssh2Session::~Libssh2Session()
{
    if (session != nullptr) {
        libssh2_session_free(session);
    }
}

Libssh2Backend::~Libssh2Backend()
{
    // A non-blocking session answers its channels' and its own release with
    // "would block" and keeps its memory; the release waits a little instead.
    if (session_ && session_->session != nullptr) {
        libssh2_session_set_timeout(session_->session, kReleaseTimeoutMs);
        libssh2_session_set_blocking(session_->session, 1);
    }
    // Channels go before the session: libssh2_session_free frees the channels still open, and
    // freeing one afterwards would touch released memory.
    shell_.reset();
    forward_.reset();
    session_.reset();
}

// Hands `result` back so that a caller can report and return in one statement. libssh2's own text
// is copied into failureDetail_, because the pointer leads into the session's memory; with no
// session or no recorded error, failureDetail_ stays as it was.
int Libssh2Backend::fail(const std::string& consoleMessage, const std::string& viewerMessage, int result)
{
    options_->error() << (viewer() ? viewerMessage : consoleMessage) << std::endl;
    char* message = nullptr;
    if (session_ && session_->session != nullptr &&
        libssh2_session_last_error(session_->session, &message, nullptr, 0) != 0 && message != nullptr) {
        failureDetail_ = message;
    }
    return result;
}

// The viewer has no verbosity level: traceMode alone decides, and the
// library's text goes out as it is.
void Libssh2Backend::startViewerTracing(const SSHConf& conf)
{
    if (conf.traceMode == 0) {
        return;
    }
    int mask = LIBSSH2_TRACE_KEX | LIBSSH2_TRACE_AUTH | LIBSSH2_TRACE_ERROR | LIBSSH2_TRACE_PUBLICKEY;
    if (conf.traceMode == 2) {
        mask |= LIBSSH2_TRACE_CONN;
    }
    // The sink captures the options pointer rather than the backend; the options outlive the
    // backend, so the sink may run until the session is freed.
    const SSHTunnelOptions* options = options_;
    session_->traceSink = [options](const std::string& text) { options->info() << text << std::endl; };
    libssh2_trace_sethandler(session_->session, session_.get(), onLibssh2Trace);
    libssh2_trace(session_->session, mask);
}

void Libssh2Backend::startTracing(const SSHConf& conf)
{
    if (viewer()) {
        startViewerTracing(conf);
        return;
    }
    // Read once, so that both tests below see the same level. Trace mode 1 at level 0 gives KEX
    // and ERROR; level 3 with trace mode 0 adds AUTH and PUBLICKEY; CONN comes with trace mode 2
    // alone, at any level.
    const int level = verboseLevel.load();
    if (conf.traceMode == 0 && level < 3) {
        return;
    }
    int mask = LIBSSH2_TRACE_KEX | LIBSSH2_TRACE_ERROR;
    if (level >= 3) {
        mask |= LIBSSH2_TRACE_AUTH | LIBSSH2_TRACE_PUBLICKEY;
        logInfoStream() << "SSH trace: AUTH + PUBLICKEY enabled via -v 3" << std::endl;
    }
    if (conf.traceMode == 2) {
        mask |= LIBSSH2_TRACE_CONN;
    }
    session_->traceSink = [](const std::string& text) { logInfoStream() << "[libssh2] " << text << std::endl; };
    libssh2_trace_sethandler(session_->session, session_.get(), onLibssh2Trace);
    libssh2_trace(session_->session, mask);
}

int Libssh2Backend::handshake(boost::asio::ip::tcp::socket& socket, const SSHConf& conf)
{
    initLibssh2Once();
    session_ = std::make_unique<Libssh2Session>();
    session_->session = libssh2_session_init_ex(nullptr, nullptr, nullptr, nullptr);
    if (session_->session == nullptr) {
        return fail("could not initialize SSH session", "could not initialize SSH session!", kSSHSessionInitFailed);
    }
    LIBSSH2_SESSION* session = session_->session;
    // The time limit, tracing and ciphers are set before the handshake: it negotiates from the
    // cipher list, its blocking calls need the limit, and its key exchange would otherwise go
    // untraced.
    libssh2_session_set_timeout(session, conf.timeout);
    startTracing(conf);
    preferCheapCiphers(session);

    // libssh2 only borrows the descriptor, so the socket must stay open as long as this backend,
    // whose destructor may still send on it.
    if (const int rc = libssh2_session_handshake(session, socket.native_handle()); rc != 0) {
        return fail("SSH handshake failed: rc=" + std::to_string(rc), "SSH handshake failed: " + std::to_string(rc),
                    kSSHHandshakeFailed);
    }
    if (!viewer()) {
        logInfoStream() << "SSH handshake successful" << std::endl;
    }
    // Before anything of ours is sent: the key must belong to the server we meant.
    const bool forwarded = !conf.hostKeyHost.empty();
    if (const HostKeyCheck check = checkHostKey(session, forwarded ? conf.hostKeyHost : conf.host,
                                                forwarded ? conf.hostKeyPort : conf.port, knownHostsFiles());
        !check.accepted) {
        // Set nowhere else, so a non-empty refusal() tells a refused host key from the other
        // failures.
        refusal_ = check.message;
        return fail(check.message, check.message, kSSHHostKeyRefused);
    }

    // With no public-key file libssh2 derives the public key from the private one; no passphrase
    // is given, so a key protected by one fails here.
    if (libssh2_userauth_publickey_fromfile_ex(session, conf.user.c_str(), static_cast<unsigned>(conf.user.size()),
                                               nullptr, conf.privateKeyFile.c_str(), nullptr) != 0) {
        return fail("authentication (public key) failed", "Authentication by private key failed!", kSSHAuthFailed);
    }
    if (!viewer()) {
        logInfoStream() << "authentication (public key) successful" << std::endl;
    } else if (conf.traceMode != 0) {
        options_->info() << "Authentication by private key Success!" << std::endl;
    }

    // The shell comes first because openForward ends by making the session non-blocking, and
    // opening a channel after that could return before it is done.
    if (const int rc = openShell(); rc != kSSHConnected) {
        return rc;
    }
    return openForward(conf);
}

int Libssh2Backend::openShell()
{
    LIBSSH2_SESSION* session = session_->session;
    // The server may send 2 MiB, 64 packets of 32,768 bytes, before it needs more window; 7 is the
    // length of "session".
    shell_.reset(libssh2_channel_open_ex(session, "session", 7, 2 * 1024 * 1024, 32768, nullptr, 0));
    if (!shell_) {
        return fail(std::string(kPtyName) + ": unable to open shell channel",
                    std::string(kPtyName) + ": unable to open a shell channel.", kSSHShellChannelFailed);
    }
    if (libssh2_channel_request_pty_ex(shell_.get(), kPtyName, 8, nullptr, 0, 80, 24, 0, 0) != 0) {
        return fail(std::string(kPtyName) + ": failed requesting pty", std::string(kPtyName) + ": failed requesting pty.",
                    kSSHPtyFailed);
    }
    if (libssh2_channel_process_startup(shell_.get(), "shell", 5, nullptr, 0) != 0) {
        return fail(std::string(kPtyName) + ": unable to request shell on pty",
                    std::string(kPtyName) + ": unable to request shell on allocated pty.", kSSHShellFailed);
    }
    return kSSHConnected;
}

int Libssh2Backend::openForward(const SSHConf& conf)
{
    if (!viewer()) {
        logInfoStream() << "forward: opening direct-tcpip to " << kForwardHost << ":" << conf.forwardPort << std::endl;
    }
    // The second address and the port 0 only tell the server where the connection claims to come
    // from.
    forward_.reset(libssh2_channel_direct_tcpip_ex(session_->session, kForwardHost, conf.forwardPort, kForwardHost, 0));
    if (!forward_) {
        return fail("forward: cannot open direct-tcpip channel", "forward: cannot open the direct-tcpip channel",
                    kSSHForwardFailed);
    }
    if (!viewer()) {
        logInfoStream() << "forward: channel opened" << std::endl;
    }
    // The mode belongs to the session, so this one call covers the shell as well.
    libssh2_session_set_blocking(session_->session, 0);
    return kSSHConnected;
}

int Libssh2Backend::readForward(std::uint8_t* buffer, std::size_t size)
{
    // Tested first because before a successful handshake there may be no session to pass on
    // either.
    if (!forward_) {
        return kSSHNoChannel;
    }
    return channelResult(session_->session,
                         libssh2_channel_read_ex(forward_.get(), 0, reinterpret_cast<char*>(buffer), size));
}

int Libssh2Backend::writeForward(const std::uint8_t* data, std::size_t size)
{
    if (!forward_) {
        return kSSHNoChannel;
    }
    // May take fewer bytes than `size`; the caller sends the rest. After a would-block the same
    // data must be offered again, as libssh2 may hold a half-sent packet.
    return channelResult(session_->session,
                         libssh2_channel_write_ex(forward_.get(), 0, reinterpret_cast<const char*>(data), size));
}

int Libssh2Backend::readShell(std::uint8_t* buffer, std::size_t size)
{
    if (!shell_) {
        return kSSHNoChannel;
    }
    // Reading one channel takes in whatever arrived on the socket and queues what belongs to the
    // other, so the forward can have data waiting although the socket shows nothing new, and the
    // other way round.
    return channelResult(session_->session,
                         libssh2_channel_read_ex(shell_.get(), 0, reinterpret_cast<char*>(buffer), size));
}

// A channel that was never opened counts as ended, so a loop waiting for the end does not wait for
// ever. libssh2 reports no end while unread data is queued.
bool Libssh2Backend::forwardEof() { return !forward_ || libssh2_channel_eof(forward_.get()) != 0; }

bool Libssh2Backend::shellEof() { return !shell_ || libssh2_channel_eof(shell_.get()) != 0; }

}  // namespace vantrel
