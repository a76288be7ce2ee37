// The receive loop, the framebuffer update and the server's own messages.
#include "viewer/rfb/QRfbClient.h"

#include "viewer/rfb/QRfbEncodedRectangle.h"
#include "viewer/rfb/RfbBytes.h"
#include "viewer/rfb/RfbClientMessages.h"
#include "viewer/rfb/RfbLimits.h"
#include "viewer/rfb/RfbLog.h"

#include <utility>

namespace lumikon {

namespace {
// Counted anew from each delivery, so the timeout marks five seconds without input.
constexpr int kReadTimeoutMs = 5000;
// Counted after the type byte: 3 padding bytes, 16 of pixel format, then width and height at
// offsets 19 and 21, 2 bytes each.
constexpr qsizetype kPixelFormatUpdateSize = 23;
}  // namespace

QRfbClient::QRfbClient(QObject* parent, std::string relayLocalPort)
    : QObject(parent), localPortText(std::move(relayLocalPort)) {
    sshConf.port = 22;
    sshConf.forwardPort = 5900;
    readTimer.setSingleShot(true);
    connect(&readTimer, &QTimer::timeout, this, &QRfbClient::readTimeOutOccured);
    // A stream that can no longer be framed: the tunnel goes down and the
    // reconnection starts over at the version exchange.
    connect(this, &QRfbClient::protocolFailed, this, [this] {
        if (sshConnection) sshConnection->close();
    });
}

// Deliveries may split or join messages anywhere. The bytes are appended to what is left over,
// then the states run until one lacks bytes or the stream is refused; a message cut short resumes
// with the next delivery.
void QRfbClient::processInput(const char* data, qsizetype size) {
    rfbLogDebug("OnRead called in QRfbClient thread");
    // Queued, so a burst of deliveries restarts the timer once control is
    // back in the event loop.
    QMetaObject::invokeMethod(&readTimer, "start", Qt::QueuedConnection, Q_ARG(int, kReadTimeoutMs));
    emit sendShowOrHideControl(0);
    // After a refusal further bytes are dropped here, since nothing tells where a message begins;
    // resetProtocol leaves this state.
    if (state == RfbState::Failed) return;
    receiveBuffer.append(data, size);
    while (runState()) {
    }
}

// A half-received message must go too, or its tail would be read as the version text of the next
// connection.
void QRfbClient::resetProtocol() {
    receiveBuffer.clear();
    state = RfbState::ProtocolVersion;
    bytesToSkip = 0;
}

// Runs one step. True means the step made progress and the next may run at once, even on an empty
// buffer; false ends the loop in processInput. A step that returned true without consuming bytes
// or changing the state would spin there for ever.
bool QRfbClient::runState() {
    switch (state) {
    case RfbState::ProtocolVersion: return readProtocolVersion();
    case RfbState::Security: return performSecurityHandshake();
    case RfbState::SecurityResult: return readSecurityResult();
    case RfbState::ServerInit: return readServerInit();
    case RfbState::ServerName: return readServerName();
    case RfbState::MessageType: return readMessageType();
    case RfbState::RectangleCount: return readRectangleCount();
    case RfbState::RectangleHeader: return readRectangleHeader();
    case RfbState::DataLength: return readDataLength();
    case RfbState::RectangleData: return readRectangleData();
    case RfbState::PixelFormatUpdate: return updatePixelFormat();
    case RfbState::CursorVisibility: return readCursorVisibility();
    case RfbState::ColourMapHeader: return readColourMapHeader();
    case RfbState::CutTextHeader: return readCutTextHeader();
    case RfbState::SkipBody: return skipBody();
    case RfbState::SkipRectangle: return skipRectangleData();
    case RfbState::Failed: return false;
    }
    return false;
}

bool QRfbClient::readMessageType() {
    if (receiveBuffer.isEmpty()) return false;
    rfbLogDebug("Reading Message Type from server.");
    const int type = static_cast<quint8>(receiveBuffer[0]);
    // Only the type byte goes, so the offsets in the steps that read a message's body count from
    // the byte after it.
    receiveBuffer.remove(0, 1);
    switch (type) {
    case 0:
        state = RfbState::RectangleCount;
        return true;
    case 1:
        rfbLogInfo(QStringLiteral("SET_COLOUR_MAP_ENTRIES Message received from server."));
        state = RfbState::ColourMapHeader;
        return true;
    case 2:
        rfbLogInfo(QStringLiteral("BELL Message received from server."));
        // A bell has no body, so the state stays at the message type.
        return true;
    case 3:
        rfbLogInfo(QStringLiteral("SERVER_CUT_TEXT Message received from server."));
        state = RfbState::CutTextHeader;
        return true;
    case 187:
        rfbLogInfo(QStringLiteral("UPDATE_SERVER_PIXEL_FORMAT Message received from server."));
        state = RfbState::PixelFormatUpdate;
        return true;
    case 189:
        rfbLogInfo(QStringLiteral("VNC_MOUSE_CURSOR_VISIBILITY Message received from server."));
        state = RfbState::CursorVisibility;
        return true;
    default:
        break;
    }
    // The length of an unknown message is unknown too: whatever follows
    // cannot be framed, so this connection is over.
    refuseStream(QString::asprintf("Unsupported Message Type: %d", type));
    return false;
}

// The state and the buffer are settled before the signal, because a slot called directly runs
// inside the emit and must already find the stream refused. Callers return false afterwards to
// leave the receive loop.
void QRfbClient::refuseStream(const QString& reason) {
    rfbLogError(reason);
    refusal = reason;
    state = RfbState::Failed;
    receiveBuffer.clear();
    emit protocolFailed();
}

bool QRfbClient::readRectangleCount() {
    if (receiveBuffer.size() < 3) return false;
    rfbLogDebug("Reading Number of Rectangles from server.");
    // Byte 0 is padding; the count is in bytes 1 and 2.
    rectanglesLeft = rfbU16(receiveBuffer, 1);
    receiveBuffer.remove(0, 3);
    // Starts afresh for each update: finishRectangle reads it after the last rectangle to decide
    // whether to ask for more.
    updateHadData = false;
    if (rectanglesLeft > 0) {
        state = RfbState::RectangleHeader;
    } else {
        rfbLogInfo(QStringLiteral("Number of rectangles is 0, reading next message type."));
        state = RfbState::MessageType;
    }
    return true;
}

bool QRfbClient::readRectangleHeader() {
    if (receiveBuffer.size() < 12) return false;
    rfbLogDebug("Reading Framebuffer Header from server.");
    rectangle = QRect(rfbU16(receiveBuffer, 0), rfbU16(receiveBuffer, 2), rfbU16(receiveBuffer, 4),
                      rfbU16(receiveBuffer, 6));
    // Encodings are signed on the wire: 0xFFFFFF11 is -239.
    encoding = static_cast<qint32>(rfbU32(receiveBuffer, 8));
    receiveBuffer.remove(0, 12);
    state = RfbState::DataLength;
    return true;
}

bool QRfbClient::readDataLength() {
    // Encoding 50 has 4 more header bytes than the others, and both parts must be present before
    // either is removed.
    const qsizetype needed = encoding == 50 ? 8 : 4;
    if (receiveBuffer.size() < needed) return false;
    rfbLogDebug("Processing Rectangle data from server.");
    dataLength = rfbU32(receiveBuffer, 0);
    // The 4 bytes after the length of a video rectangle carry nothing the
    // client uses.
    receiveBuffer.remove(0, needed);
    if (dataLength == 0) {
        // No data follows: the rectangle is done, and the next rectangle
        // header of the update comes next.
        rfbLogInfo(QStringLiteral("No bytes to read for this rectangle, moving to next Frame update"));
        finishRectangle();
        return true;
    }
    return acceptRectangleData();
}

// Data that nothing will draw is dropped as it arrives, whatever its length;
// data to decode is held whole, so its length is checked first.
bool QRfbClient::acceptRectangleData() {
    const std::optional<quint64> bound =
        QRfbEncodedRectangle::payloadBound(rectangle, encoding, pixelFormat.bitsPerPixel);
    const bool inside = rectangleInFramebuffer(rectangle, framebufferWidth, framebufferHeight);
    // No bound means there is nothing to decode for this encoding or format. Such a rectangle, or
    // one outside the framebuffer, does not end the connection: its length is known, so the next
    // header can still be found.
    if (!bound || !inside) {
        if (bound) {
            rfbLogError(rectangleOutOfBoundsText(rectangle));
            rfbLogError(QStringLiteral("Error in processing rectangle data."));
        }
        // Skipped data counts as data, so the update still ends with a request for the next one.
        updateHadData = true;
        bytesToSkip = dataLength;
        dataLength = 0;
        state = RfbState::SkipRectangle;
        return true;
    }
    // A length equal to the bound passes; one byte more refuses the stream before any of the data
    // is waited for.
    if (dataLength > *bound) {
        refuseStream(QStringLiteral("Rectangle data of %1 bytes is more than a %2 x %3 rectangle of encoding %4 "
                                    "can carry (%5 bytes)")
                         .arg(dataLength)
                         .arg(rectangle.width())
                         .arg(rectangle.height())
                         .arg(encoding)
                         .arg(*bound));
        return false;
    }
    state = RfbState::RectangleData;
    return true;
}

bool QRfbClient::readRectangleData() {
    // Nothing is removed until the whole payload is here. Bytes beyond it belong to the next
    // rectangle or message and stay in the buffer.
    if (static_cast<quint64>(receiveBuffer.size()) < dataLength) return false;
    rfbLogDebug("Decoding Buffer data from server.");
    // A copy of its own, so the payload outlives the removal from the buffer.
    const QByteArray data = receiveBuffer.left(dataLength);
    receiveBuffer.remove(0, dataLength);
    dataLength = 0;
    updateHadData = true;
    std::unique_ptr<QRfbEncodedRectangle> rect =
        QRfbEncodedRectangle::create(rectangle, encoding, pixelFormat.bitsPerPixel);
    // With no decoder for the rectangle its bytes are already consumed, and the update goes on
    // with the next one.
    if (rect) {
        // Format, framebuffer size and buffer must be set before decode, which converts and checks
        // against them.
        rect->setPixelFormat(pixelFormat);
        rect->setFramebufferSize(framebufferWidth, framebufferHeight);
        rect->setDecodeBuffer(&decodeBuffer);
        rect->decode(data);
        if (rect->hasError()) {
            rfbLogError(QStringLiteral("Error in processing rectangle data."));
        } else {
            // The rectangle is destroyed when this method returns, so a receiver must take what it
            // needs during the signal and not keep the pointer.
            emit vncUpdate(rect.get());
        }
    }
    finishRectangle();
    return true;
}

// Ends a rectangle whether it was drawn, failed, skipped or empty. With 3 announced, the first two
// calls lead to another header and the third back to the message type.
void QRfbClient::finishRectangle() {
    if (rectanglesLeft > 0) --rectanglesLeft;
    if (rectanglesLeft > 0) {
        state = RfbState::RectangleHeader;
        return;
    }
    state = RfbState::MessageType;
    // An update whose rectangles all had a length of 0 ends without a new request.
    if (!updateHadData) return;
    rfbLogInfo(QStringLiteral("Finished processing all rectangles, ready for next framebuffer."));
    writeFramebufferUpdateRequest(0, 0, framebufferWidth, framebufferHeight, false);
}

bool QRfbClient::updatePixelFormat() {
    if (receiveBuffer.size() < kPixelFormatUpdateSize) return false;
    rfbLogDebug("Updating Pixel Format from server.");
    const quint16 width = rfbU16(receiveBuffer, 19);
    const quint16 height = rfbU16(receiveBuffer, 21);
    // Checked before anything is stored, so a refused size leaves the old format and framebuffer
    // size in place.
    if (!framebufferSizeAllowed(width, height)) {
        refuseStream(framebufferRefusalText(width, height));
        return false;
    }
    // The view points into the receive buffer, so it must be parsed before the message is removed
    // below.
    parsePixelFormat(QByteArrayView(receiveBuffer).sliced(3, kPixelFormatSize));
    rfbLogInfo(QStringLiteral("Pixel Format updated from server."));
    framebufferWidth = width;
    framebufferHeight = height;
    rfbLogInfo(QString::asprintf("Updated Server Resolution: %d x %d", framebufferWidth, framebufferHeight));
    receiveBuffer.remove(0, kPixelFormatUpdateSize);
    state = RfbState::MessageType;
    // The new format and size are in place by now, and the request that follows covers the new
    // size.
    emitInitialization();
    writeFramebufferUpdateRequest(0, 0, framebufferWidth, framebufferHeight, true);
    return true;
}

bool QRfbClient::readCursorVisibility() {
    if (receiveBuffer.size() < 3) return false;
    rfbLogDebug("Updating Cursor Visibility from server.");
    const int value = static_cast<quint8>(receiveBuffer[0]);
    rfbLogInfo(QString::asprintf("Cursor Visibility: %d", value));
    receiveBuffer.remove(0, 3);
    state = RfbState::MessageType;
    // The signal carries true for a byte of 0 and false for any other value; the two bytes after
    // it are ignored.
    emit cursorVisibilityChanged(value == 0);
    return true;
}

// SetColourMapEntries: padding, first colour, count, then 6 bytes a colour.
// A true-colour viewer has no use for them; they are read past.
bool QRfbClient::readColourMapHeader() {
    if (receiveBuffer.size() < 5) return false;
    // 256 colours make 1536 bytes to skip; a count of 0 makes the skip finish at once.
    bytesToSkip = static_cast<quint64>(rfbU16(receiveBuffer, 3)) * 6;
    receiveBuffer.remove(0, 5);
    state = RfbState::SkipBody;
    return true;
}

// ServerCutText: 3 padding bytes, the text's length, the text.
bool QRfbClient::readCutTextHeader() {
    if (receiveBuffer.size() < 7) return false;
    // Any 32-bit length is accepted, as the text is not stored.
    bytesToSkip = rfbU32(receiveBuffer, 3);
    receiveBuffer.remove(0, 7);
    state = RfbState::SkipBody;
    return true;
}

// Dropped as it arrives, so a long body is never held whole.
bool QRfbClient::dropSkippedBytes() {
    // With 1000 bytes to skip and 300 in the buffer, 300 go, 700 remain and the result is false.
    // The minimum also keeps bytes of the next message from being removed.
    const auto now = static_cast<qsizetype>(
        std::min<quint64>(bytesToSkip, static_cast<quint64>(receiveBuffer.size())));
    receiveBuffer.remove(0, now);
    bytesToSkip -= static_cast<quint64>(now);
    return bytesToSkip == 0;
}

bool QRfbClient::skipBody() {
    if (!dropSkippedBytes()) return false;
    state = RfbState::MessageType;
    return true;
}

bool QRfbClient::skipRectangleData() {
    if (!dropSkippedBytes()) return false;
    // Unlike skipBody, this may lead to another rectangle header, so the count of rectangles
    // decides the next state.
    finishRectangle();
    return true;
}

void QRfbClient::readTimeOutOccured() {
    if (readTimer.isActive()) readTimer.stop();
    rfbLogInfo(QStringLiteral("timeout occured"));
    // Counterpart of the 0 that processInput emits on the same signal with each delivery.
    emit sendShowOrHideControl(2);
    // The timer can fire when there is no connection or it is already down, so both are checked
    // before writing.
    if (connection_ && connection_->isConnected()) writeProtocol(keepAlivePointerEvent());
}

}  // namespace lumikon
