// The viewer's RFB client (RFC 6143, 3.3/3.7/3.8) as the KVM server speaks it,
// with the server's extensions: a data length after every rectangle header, 4
// more bytes for encoding 50, the compression prefix of the desktop name,
// server messages 187 (pixel format and size) and 189 (cursor visibility) and
// client message 18 (the user ends the session).
//
// The protocol half: bytes come in through processInput and go out through
// the RfbTransport set with setConnection. Everything runs on the thread that
// owns the object; the signals are meant for direct connections (the
// rectangle of vncUpdate is deleted as soon as the emission returns).
//
// The transport half (configure): the client owns the viewer's SSH tunnel to
// the server, runs each tunnel on an SSH thread of its own, receives its bytes
// there (OnRead) and hands them to its own thread; when a tunnel ends it makes
// a new one, 3 s later, up to 100 times in its life, unless the tunnel refused
// the server's host key (OnRefusal), which the next one would refuse too. With relay settings whose
// device list names the target, the client also runs the relay's client on a
// thread of its own and its tunnels go through the relay's local port.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QString>
#include <QTimer>
#include <memory>
#include <string>
#include <thread>

#include "core/relay/VeskClient.h"
#include "redirection/SSHConf.h"
#include "redirection/SSHConnection.h"
#include "viewer/rfb/DecodeBuffer.h"
#include "viewer/rfb/InputGate.h"
#include "viewer/rfb/PixelFormat.h"
#include "viewer/rfb/RfbTransport.h"
#include "viewer/rfb/VeskRelaySettings.h"

namespace lumikon {

class QRfbEncodedRectangle;

// The receive states; the numbers are those of the design, 12 and up read the
// bodies of messages 1 and 3, Failed ends reading until the next connection,
// SkipRectangle drops the data of a rectangle that no decoder will draw.
enum class RfbState : int {
    ProtocolVersion = 0,
    Security = 1,
    ServerInit = 2,
    ServerName = 3,
    MessageType = 4,
    RectangleCount = 5,
    RectangleHeader = 6,
    DataLength = 7,
    RectangleData = 8,
    PixelFormatUpdate = 9,
    CursorVisibility = 10,
    SecurityResult = 11,
    ColourMapHeader = 12,
    CutTextHeader = 13,
    SkipBody = 14,
    Failed = 15,
    SkipRectangle = 16,
};

class QRfbClient : public QObject, public vantrel::INetEventSink {
    Q_OBJECT
public:
    static constexpr int kMaxReconnectAttempts = 100;

    // The relay's local port, unless a test needs a free one.
    static constexpr const char* kRelayLocalPort = "2080";

    explicit QRfbClient(QObject* parent = nullptr, std::string relayLocalPort = kRelayLocalPort);
    // The owner calls stopSSHThread first. Shuts the relay client down.
    ~QRfbClient() override;

    // Takes the tunnel's and the relay's settings, starts the relay when the
    // relay knows the target (blocking for the device list and 1 s more), and
    // starts the first SSH thread, whose tunnel connects 3 s later.
    void configure(const vantrel::SSHConf& conf, const VeskRelaySettings& relay = {});
    // Closes the tunnel and ends the SSH thread; no tunnel follows.
    void stopSSHThread();
    // On the SSH thread: the bytes go to processInput on the client's thread;
    // waits while a megabyte handed over is still unprocessed.
    void OnRead(const std::uint8_t* data, std::size_t size) override;
    // On the SSH thread: the tunnel could not verify the server's host key.
    // The reason reaches hostKeyRefusal() on the client's thread before the
    // tunnel's end does, and no tunnel follows that end.
    void OnRefusal(const std::string& reason) override;
    int reconnectAttemptCount() const { return reconnectAttempts; }
    // Why the tunnel refused the server's host key; empty while it has not.
    const QString& hostKeyRefusal() const { return hostKeyRefusal_; }
    // How far the last tunnel that ended got (running before any ended).
    const vantrel::TunnelOutcome& tunnelOutcome() const { return tunnelOutcome_; }
    // Why the KVM server's RFB handshake failed (its reason, or what it
    // offered that the viewer does not take); empty while none did. Kept
    // across reconnects for the window's report.
    const QString& handshakeFailureText() const { return handshakeFailure_; }

    // The transport the protocol writes to (shared with its owner).
    void setConnection(std::shared_ptr<RfbTransport> connection) { connection_ = std::move(connection); }
    const std::shared_ptr<RfbTransport>& connection() const { return connection_; }

    // Appends the bytes and runs the state machine as far as they allow.
    // Restarts the 5 s read time-out and reports data flowing.
    void processInput(const char* data, qsizetype size);

    // A new connection: forgets buffered bytes and starts over at the
    // version exchange. Fields keep their values until the new handshake.
    void resetProtocol();

    // One encoded client message (KeyEvent, PointerEvent, text) from the
    // window; dropped without a word when there is no connected transport.
    void writeToServer(const QByteArray& message);

    // Set together by the window when the user ends the session; the next
    // update request is replaced by client message 18.
    void setTerminationRequested(bool requested) { terminationRequested = requested; }
    void setTerminationFlag(quint8 flag) { terminationFlag = flag; }
    bool isTerminationRequested() const { return terminationRequested; }

    RfbState protocolState() const { return state; }
    // Why the client last stopped reading a connection's stream (an unknown
    // message type, or a size or length past the viewer's bounds); empty
    // while it never did. Kept across reconnects for the window's report.
    const QString& refusalText() const { return refusal; }
    qsizetype bufferedByteCountForTesting() const { return receiveBuffer.size(); }
    std::size_t handedOverByteCountForTesting() const { return input_.pendingBytes(); }

signals:
    void vncUpdate(lumikon::QRfbEncodedRectangle* pEnc);
    void sendShowOrHideControl(qint8 iconnstatus);
    void Initialization(qint32 framebufferwidth, qint32 framebufferHeight, qint32 bitsPerPixel,
                        QString strremoteDesktopname, QString strIPAddress, QString strTrueColor,
                        QString strCompressionType, QString strProtocolversion);
    void userTerminationCompleted();
    void cursorVisibilityChanged(bool bVisible);
    // The byte stream can no longer be framed (an unknown message type) or
    // announces more than the viewer holds (refusalText says which): the
    // client reads nothing more until resetProtocol; the transport's owner
    // drops the connection and reconnects.
    void protocolFailed();
    // A tunnel has ended while the client was not stopped (a failed connect
    // or authentication, a refused host key, or a connection lost); a
    // reconnect may follow, except after a refused host key.
    void tunnelEnded();

public slots:
    void readTimeOutOccured();

private:
    void connectTransport();
    bool checkVESKDeviceList();
    void initVESK();
    // The relay thread's body: blocked in the relay library until its client
    // is shut down.
    static void relayClientThread(VESK::Client& client, const std::string& localPort);
    void startSSHThread();
    void sshThreadMain(std::stop_token stop, std::shared_ptr<vantrel::CSSHConnection> tunnel);
    void onConnectionEvent(const vantrel::TunnelOutcome& outcome);

    bool runState();
    bool readProtocolVersion();
    bool performSecurityHandshake();
    bool performSecurityList();
    bool readSecurityResult();
    bool readServerInit();
    bool readServerName();
    bool readMessageType();
    bool readRectangleCount();
    bool readRectangleHeader();
    bool readDataLength();
    // After a non-zero data length: skip, refuse or read the data.
    bool acceptRectangleData();
    bool readRectangleData();
    bool updatePixelFormat();
    bool readCursorVisibility();
    bool readColourMapHeader();
    bool readCutTextHeader();
    bool skipBody();
    bool skipRectangleData();
    bool dropSkippedBytes();
    void finishRectangle();
    // Ends reading this connection's stream with `reason` in the log.
    void refuseStream(const QString& reason);
    // True, with the stream refused, when the handshake reason whose u32
    // length is at `offset` is longer than the viewer reads.
    bool handshakeReasonTooLong(qsizetype offset);
    // Logs `reason` as an error, keeps it for handshakeFailureText and drops
    // what is buffered after the refused handshake step; false.
    bool dropAfterFailedHandshake(const QString& reason);

    void parsePixelFormat(QByteArrayView bytes);
    void parseServerName();
    void emitInitialization();
    QString protocolVersionText() const;
    QString colourSummary() const;

    void writeProtocol(const QByteArray& bytes);
    void writeClientInit();
    void writeSetEncodings();
    void writeSetPixelFormat();
    void writeFramebufferUpdateRequest(quint16 x, quint16 y, quint16 width, quint16 height,
                                       bool incremental);
    void endSessionForUser();

    std::shared_ptr<vantrel::CSSHConnection> sshConnection;
    std::unique_ptr<std::jthread> sshThread;
    vantrel::SSHConf sshConf;
    std::unique_ptr<VESK::Client> relayClient;
    std::string localPortText;
    VeskRelaySettings relaySettings;
    int reconnectAttempts = 0;
    bool stopped = false;
    InputGate input_;
    QString hostKeyRefusal_;
    vantrel::TunnelOutcome tunnelOutcome_;
    QString handshakeFailure_;

    std::shared_ptr<RfbTransport> connection_;

    bool terminationRequested = false;
    quint8 terminationFlag = 0;
    QRect rectangle;
    quint16 rectanglesLeft = 0;
    quint32 dataLength = 0;
    quint16 framebufferWidth = 0;
    quint16 framebufferHeight = 0;
    RfbPixelFormat pixelFormat;
    qint32 encoding = 9;
    unsigned int majorVersion = 0;
    unsigned int minorVersion = 0;
    quint32 nameLength = 0;
    QString desktopName;
    QString ipAddress;
    QString serverCompression;
    QString serverName;
    RfbState state = RfbState::ProtocolVersion;
    QByteArray receiveBuffer;
    QTimer readTimer;
    // Bytes of a message body or rectangle still to be dropped (SkipBody,
    // SkipRectangle).
    quint64 bytesToSkip = 0;
    QString refusal;
    // Lent to each rectangle in turn, so converted pixels reuse one
    // allocation for the whole session.
    DecodeBuffer decodeBuffer;
    // Whether a rectangle of the current update carried data: an update of
    // nothing but empty rectangles asks for no new one, like an empty update.
    bool updateHadData = false;
};

}  // namespace lumikon
