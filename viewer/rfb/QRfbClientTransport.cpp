// The transport half of the RFB client: the SSH thread per tunnel, the hand-
// over of received bytes to the client's thread, reconnects and the stop.
#include "viewer/rfb/QRfbClient.h"

#include <charconv>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <string>
#include <thread>

#include "viewer/rfb/RfbLog.h"
#include "viewer/rfb/TunnelTransport.h"
#include "viewer/tunnel/SshLogStreams.h"
#include "viewer/tunnel/ViewerTunnel.h"

namespace lumikon {

namespace {
// Between the start of an SSH thread and its tunnel's connect.
constexpr std::chrono::seconds kTunnelStartDelay{3};
constexpr std::chrono::seconds kRelayStartWait{1};
constexpr std::uint16_t kRelaySshPort = 22;

// The port's decimal text, taken modulo 65536 as the tunnel's port field holds it.
std::uint16_t relayLocalPortNumber(const std::string& text) {
    unsigned long value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return static_cast<std::uint16_t>(value % 65536);
}
}  // namespace

QRfbClient::~QRfbClient() {
    input_.stop();
    // Stops the relay client (its blocked init returns) and joins its thread.
    relayClient.reset();
    // Normally stopSSHThread has run; a tunnel still running would otherwise
    // keep the SSH thread, and its sink pointer to this client, alive.
    if (sshConnection) sshConnection->close();
    sshThread.reset();
}

void QRfbClient::configure(const vantrel::SSHConf& conf, const VeskRelaySettings& relay) {
    rfbLogDebug("Initializing SSH Connection in QRfbClient.");
    sshConf = conf;
    relaySettings = relay;
    connectTransport();
    startSSHThread();
}

// Straight to sshConf's host and port, or, when the relay knows the target,
// to the relay client's local port, which forwards to the target's SSH port.
void QRfbClient::connectTransport() {
    if (!relaySettings.relayServer.empty() && checkVESKDeviceList()) initVESK();
    if (!relayClient) return;
    VESK::Client* client = relayClient.get();
    relayClient->setThread(std::make_unique<std::thread>(
        [client, localPort = localPortText] { relayClientThread(*client, localPort); }));
    // The relay client's listener has this long to open before the tunnel's
    // own 3 s start delay runs out.
    std::this_thread::sleep_for(kRelayStartWait);
    // The relay forwards to the target's SSH port: its host key is the
    // target's, whatever local port carries it.
    sshConf.hostKeyHost = sshConf.host;
    sshConf.hostKeyPort = kRelaySshPort;
    sshConf.host = "127.0.0.1";
    sshConf.port = relayLocalPortNumber(localPortText);
}

void QRfbClient::startSSHThread() {
    rfbLogDebug("Starting SSH Connection Thread in QRfbClient.");
    sshConnection = makeViewerTunnel(&sshConf);
    setConnection(std::make_shared<TunnelTransport>(sshConnection));
    // The previous thread has ended (its end is what brought us here): the
    // reset only joins it.
    sshThread.reset();
    sshThread = std::make_unique<std::jthread>(
        [this, tunnel = sshConnection](std::stop_token stop) { sshThreadMain(std::move(stop), tunnel); });
}

void QRfbClient::sshThreadMain(std::stop_token stop, std::shared_ptr<vantrel::CSSHConnection> tunnel) {
    {
        std::mutex mutex;
        std::condition_variable_any wakeUp;
        std::unique_lock<std::mutex> lock(mutex);
        // A stop during the wait ends the thread before any tunnel starts.
        wakeUp.wait_for(lock, stop, kTunnelStartDelay, [] { return false; });
        if (stop.stop_requested()) return;
    }
    try {
        tunnel->async_resolve(this);
    } catch (const std::exception& error) {
        sshErrorStream() << "ssh thread: " << error.what() << std::endl;
    }
    QMetaObject::invokeMethod(
        this, [this, outcome = tunnel->outcome()] { onConnectionEvent(outcome); }, Qt::QueuedConnection);
}

void QRfbClient::onConnectionEvent(const vantrel::TunnelOutcome& outcome) {
    // The end of the tunnel that stopSSHThread closed: nothing follows it.
    if (stopped) return;
    tunnelOutcome_ = outcome;
    emit tunnelEnded();
    // The next tunnel would meet the same host key and be refused again.
    if (!hostKeyRefusal_.isEmpty()) {
        rfbLogError(QStringLiteral("SSH host key refused. Stopping thread."));
        return;
    }
    if (reconnectAttempts >= kMaxReconnectAttempts || terminationRequested) {
        rfbLogError(QStringLiteral("Max SSH connection attempts reached. Stopping thread."));
        return;
    }
    if (sshThread && sshThread->joinable()) sshThread->join();
    resetProtocol();
    ++reconnectAttempts;
    rfbLogInfo(QString::asprintf("SSH connection retry attempt: %d", reconnectAttempts));
    startSSHThread();
}

void QRfbClient::OnRead(const std::uint8_t* data, std::size_t size) {
    rfbLogDebug("Current thread is not QRfbClient thread, invoking method in QRfbClient thread");
    if (!input_.enter(size)) return;
    // Each delivery owns its copy until its queued call has run.
    auto bytes = std::make_shared<QByteArray>(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QMetaObject::invokeMethod(
        this,
        [this, bytes] {
            processInput(bytes->constData(), bytes->size());
            input_.leave(static_cast<std::size_t>(bytes->size()));
        },
        Qt::QueuedConnection);
}

void QRfbClient::OnRefusal(const std::string& reason) {
    // Queued ahead of the tunnel's end, which the SSH thread posts after this.
    QMetaObject::invokeMethod(
        this, [this, text = QString::fromStdString(reason)] { hostKeyRefusal_ = text; }, Qt::QueuedConnection);
}

void QRfbClient::stopSSHThread() {
    rfbLogDebug("Stopping SSH Connection Thread in QRfbClient.");
    rfbLogDebug("Closing SSH Connection in QRfbClient.");
    stopped = true;
    // The SSH thread may wait for this thread to process its bytes.
    input_.stop();
    if (sshConnection) sshConnection->close();
    if (sshThread) {
        sshThread->request_stop();
        if (sshThread->joinable()) sshThread->join();
    }
    sshThread.reset();
}

}  // namespace lumikon
