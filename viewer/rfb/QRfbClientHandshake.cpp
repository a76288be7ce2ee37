// From the version exchange to ServerInit and the desktop name.
#include <QRegularExpression>

#include "viewer/rfb/CompressionType.h"
#include "viewer/rfb/QRfbClient.h"
#include "viewer/rfb/RfbBytes.h"
#include "viewer/rfb/RfbClientMessages.h"
#include "viewer/rfb/RfbLimits.h"
#include "viewer/rfb/RfbLog.h"
#include "viewer/rfb/ServerName.h"

namespace lumikon {

namespace {

// Works through the opening exchange held in receiveBuffer, with the state deciding which step
// reads next: version, security, ServerInit, then the desktop name. A step returns true once it
// has consumed its message and set the next state, and false when it needs more bytes or the
// handshake cannot go on. The minor version settled in the first step picks the route: 3.3 reads a
// single security type, 3.7 and 3.8 read a list, and only 3.8 reads a SecurityResult. After the
// name, the client sends its encodings, its pixel format and the first update request, and normal
// messages begin.
constexpr qsizetype kServerInitSize = 24;

// Built on the first call and shared afterwards, so a reconnect does not compile the expression
// again.
const QRegularExpression& protocolVersionPattern() {
    static const QRegularExpression pattern(QStringLiteral("RFB (\\d{3})\\.(\\d{3})"));
    return pattern;
}

// Latin-1 text of a reason sent with a failed handshake: u32 length, text.
// None while the reason is not complete.
std::optional<QString> takeHandshakeReason(QByteArray& buffer, qsizetype offset) {
    if (buffer.size() < offset + 4) return std::nullopt;
    const quint32 length = rfbU32(buffer, offset);
    // The sum is taken in 64 bits because the length comes from the server: with offset 1 and
    // length 4294967295 it is 4294967300, where 32 bits would wrap to 4 and pass the test.
    if (static_cast<quint64>(buffer.size()) < static_cast<quint64>(offset) + 4 + length) return std::nullopt;
    QString reason = QString::fromLatin1(buffer.constData() + offset + 4, static_cast<qsizetype>(length));
    // Also removes the bytes before the length field: offset 1 and a three-byte reason take 1 + 4
    // + 3 = 8 bytes.
    buffer.remove(0, offset + 4 + static_cast<qsizetype>(length));
    return reason;
}

}  // namespace

bool QRfbClient::readProtocolVersion() {
    // The version message has a fixed length of 12 bytes, its newline included.
    if (receiveBuffer.size() < 12) return false;
    rfbLogDebug("Reading Protocol Version");
    QString text = QString::fromLatin1(receiveBuffer.constData(), 12);
    receiveBuffer.remove(0, 12);
    static const QRegularExpression controls(QStringLiteral("[\n\t\r]"));
    text.remove(controls);
    rfbLogInfo(QStringLiteral("Protocol version from server is %1.").arg(text));
    // These values stand when the text does not match the pattern.
    majorVersion = 3;
    minorVersion = 3;
    const QRegularExpressionMatch match = protocolVersionPattern().match(text);
    if (match.hasMatch()) {
        majorVersion = match.captured(1).toUInt();
        const unsigned int minor = match.captured(2).toUInt();
        // Reduces the server's minor version to one the handshake has a route for: 5 becomes 3, 7
        // stays 7, and 889 becomes 8. The reply and the later branches all use the reduced value.
        minorVersion = minor >= 8 ? 8 : (minor == 7 ? 7 : 3);
    } else {
        rfbLogWarn(
            QStringLiteral("Could not parse protocol version '%1'; defaulting to 3.3.").arg(text));
    }
    writeProtocol(protocolVersionReply(minorVersion));
    rfbLogInfo(QString::asprintf("Finished writing Protocol Version: RFB 003.00%u", minorVersion));
    state = RfbState::Security;
    return true;
}

bool QRfbClient::performSecurityHandshake() {
    rfbLogDebug("Performing Security Handshake");
    if (minorVersion == 7 || minorVersion == 8) return performSecurityList();
    // In 3.3 the server alone decides the security type and sends it as one u32, so there is no
    // choice to write back.
    if (receiveBuffer.size() < 4) return false;
    const quint32 type = rfbU32(receiveBuffer, 0);
    receiveBuffer.remove(0, 4);
    if (type != 1)
        return dropAfterFailedHandshake(QString::asprintf("Unsupported security type from server: %u", type));
    rfbLogInfo(QStringLiteral("Security Handshake completed (None)."));
    state = RfbState::ServerInit;
    // With type None, 3.3 has no SecurityResult, and the server sends ServerInit only after it has
    // received ClientInit.
    writeClientInit();
    return true;
}

bool QRfbClient::performSecurityList() {
    if (receiveBuffer.isEmpty()) return false;
    // The cast keeps counts above 127 positive where char is signed: byte 0x80 must read as 128,
    // not -128.
    const int count = static_cast<quint8>(receiveBuffer[0]);
    if (count == 0) {
        // Tested before waiting for the text, so an oversized length is refused instead of being
        // buffered. The count byte stays in the buffer until the reason is complete, which lets
        // the next delivery start again at the same offset.
        if (handshakeReasonTooLong(1)) return false;
        if (std::optional<QString> reason = takeHandshakeReason(receiveBuffer, 1))
            return dropAfterFailedHandshake(QStringLiteral("Security Handshake failed: %1").arg(*reason));
        return false;
    }
    // The count byte and one byte per type must all be there: two types need three bytes.
    if (receiveBuffer.size() < count + 1) return false;
    const QByteArray offered = receiveBuffer.mid(1, count);
    receiveBuffer.remove(0, count + 1);
    if (!offered.contains('\x01'))
        return dropAfterFailedHandshake(QStringLiteral("Server does not offer the 'None' security type."));
    writeProtocol(securityTypeNoneChoice());
    rfbLogInfo(QStringLiteral("Security Handshake: selected 'None' security type."));
    // After the choice of None, a 3.8 server still sends a SecurityResult; a 3.7 server waits for
    // ClientInit at once.
    if (minorVersion == 8) {
        state = RfbState::SecurityResult;
    } else {
        state = RfbState::ServerInit;
        writeClientInit();
    }
    return true;
}

bool QRfbClient::readSecurityResult() {
    if (receiveBuffer.size() < 4) return false;
    rfbLogDebug("Reading SecurityResult from server.");
    const quint32 result = rfbU32(receiveBuffer, 0);
    receiveBuffer.remove(0, 4);
    if (result == 0) {
        rfbLogInfo(QStringLiteral("SecurityResult OK; proceeding to initialization."));
        state = RfbState::ServerInit;
        writeClientInit();
        return true;
    }
    if (handshakeReasonTooLong(0)) return false;
    if (std::optional<QString> reason = takeHandshakeReason(receiveBuffer, 0))
        return dropAfterFailedHandshake(QStringLiteral("SecurityResult failed: %1").arg(*reason));
    return false;
}

// The machine waits in its state for the tunnel to end, reading one unit a
// delivery; what else a refusing server sends is dropped, so it cannot pile up.
bool QRfbClient::dropAfterFailedHandshake(const QString& reason) {
    rfbLogError(reason);
    handshakeFailure_ = reason;
    receiveBuffer.clear();
    return false;
}

bool QRfbClient::handshakeReasonTooLong(qsizetype offset) {
    // False here means only that the length has not arrived yet, not that it is acceptable; the
    // caller then finds no complete reason and waits.
    if (receiveBuffer.size() < offset + 4) return false;
    const quint32 length = rfbU32(receiveBuffer, offset);
    if (length <= kMaxServerTextLength) return false;
    refuseStream(QStringLiteral("Handshake failure reason of %1 bytes is longer than the viewer's limit of %2 bytes")
                     .arg(length)
                     .arg(kMaxServerTextLength));
    return true;
}

bool QRfbClient::readServerInit() {
    // ServerInit may arrive in pieces: wait for all of it.
    if (receiveBuffer.size() < kServerInitSize) return false;
    framebufferWidth = rfbU16(receiveBuffer, 0);
    framebufferHeight = rfbU16(receiveBuffer, 2);
    rfbLogInfo(QString::asprintf("Server Resolution: %d x %d", framebufferWidth, framebufferHeight));
    // Checked before the size is used for an update request.
    if (!framebufferSizeAllowed(framebufferWidth, framebufferHeight)) {
        refuseStream(framebufferRefusalText(framebufferWidth, framebufferHeight));
        return false;
    }
    // The layout is width 0-1, height 2-3, pixel format 4-19 and name length 20-23, 24 bytes in
    // all.
    parsePixelFormat(QByteArrayView(receiveBuffer).sliced(4, kPixelFormatSize));
    nameLength = rfbU32(receiveBuffer, 20);
    // Bounded here because readServerName waits until that many bytes are buffered.
    if (nameLength > kMaxServerTextLength) {
        refuseStream(QStringLiteral("Server name of %1 bytes is longer than the viewer's limit of %2 bytes")
                         .arg(nameLength)
                         .arg(kMaxServerTextLength));
        return false;
    }
    receiveBuffer.remove(0, kServerInitSize);
    state = RfbState::ServerName;
    return true;
}

void QRfbClient::parsePixelFormat(QByteArrayView bytes) {
    const std::optional<RfbPixelFormat> format = readPixelFormat(bytes);
    // On failure the previous pixelFormat stays in force.
    if (!format) {
        rfbLogError(QStringLiteral("Byte array size is less than 16 bytes."));
        return;
    }
    pixelFormat = *format;
    rfbLogInfo(QString::asprintf("Bits Per Pixel %d", pixelFormat.bitsPerPixel));
    rfbLogInfo(QString::asprintf("Redshift %d Greenshift %d Blueshift %d", pixelFormat.redShift,
                                 pixelFormat.greenShift, pixelFormat.blueShift));
    rfbLogInfo(QString::asprintf("TrueColor %d Big Endian %s", pixelFormat.trueColour ? 1 : 0,
                                 pixelFormat.bigEndian ? "true" : "false"));
}

bool QRfbClient::readServerName() {
    // A length of zero passes at once and gives an empty name.
    if (static_cast<quint64>(receiveBuffer.size()) < nameLength) return false;
    serverName = QString::fromUtf8(receiveBuffer.constData(), static_cast<qsizetype>(nameLength));
    rfbLogInfo(QStringLiteral("Server Name: %1").arg(serverName));
    receiveBuffer.remove(0, static_cast<qsizetype>(nameLength));
    // Must precede emitInitialization, which passes on the name, address and compression set here.
    parseServerName();
    // Encodings and pixel format go out before the first update request, so the server knows them
    // when it answers.
    writeSetEncodings();
    writeSetPixelFormat();
    rfbLogInfo(QStringLiteral("Finished reading Server Init message and writing encodings and pixel format."));
    emitInitialization();
    emit sendShowOrHideControl(0);
    writeFramebufferUpdateRequest(0, 0, framebufferWidth, framebufferHeight, true);
    state = RfbState::MessageType;
    return true;
}

void QRfbClient::parseServerName() {
    rfbLogDebug("Get details from name-string.");
    ServerNameParts parts = splitServerName(serverName);
    serverCompression = parts.compression;
    desktopName = parts.desktopName;
    // Assigns through the returned reference, so the value is stored outside this object.
    compressionType() = serverCompression;
    rfbLogInfo(QStringLiteral("Compression Type: %1").arg(serverCompression));
    rfbLogInfo(QStringLiteral("Desktop Name: %1").arg(desktopName));
    // A name without an address leaves the earlier one in place.
    if (parts.ipAddress) ipAddress = *parts.ipAddress;
}

void QRfbClient::emitInitialization() {
    emit Initialization(framebufferWidth, framebufferHeight, pixelFormat.bitsPerPixel, desktopName, ipAddress,
                        colourSummary(), serverCompression, protocolVersionText());
}

QString QRfbClient::protocolVersionText() const {
    // Shows the reduced minor version: a server announcing 003.889 appears as RFB 003.008.
    return QStringLiteral("RFB 00%1.00%2").arg(majorVersion).arg(minorVersion);
}

QString QRfbClient::colourSummary() const {
    return QStringLiteral("MAX Red: %1, Green: %2, Blue: %3 \nAND Shift Red: %4, Green: %5, Blue: %6")
        .arg(pixelFormat.redMax)
        .arg(pixelFormat.greenMax)
        .arg(pixelFormat.blueMax)
        .arg(pixelFormat.redShift)
        .arg(pixelFormat.greenShift)
        .arg(pixelFormat.blueShift);
}

}  // namespace lumikon
