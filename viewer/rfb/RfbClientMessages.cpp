/*
 * Builds each client message as a self-contained byte array, with integers written high byte first
 * as RFB requires. The functions keep no state and send nothing; the caller writes the result to
 * the connection.
 */
#include "viewer/rfb/RfbClientMessages.h"

#include <QString>

namespace lumikon {

namespace {

// 640 is 0x0280 and goes out as 02 80.
void appendMessageU16(QByteArray& out, quint16 value) {
    out.append(static_cast<char>(value >> 8));
    out.append(static_cast<char>(value & 0xFF));
}

// Shifting the unsigned copy keeps the two's complement bits, so -1 goes out as FF FF FF FF.
void appendMessageS32(QByteArray& out, qint32 value) {
    const auto v = static_cast<quint32>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.append(static_cast<char>((v >> shift) & 0xFF));
}

}  // namespace

// Minor version 8 gives "RFB 003.008\n", the 12 bytes RFB expects; a two-digit minor would make
// 13.
QByteArray protocolVersionReply(unsigned int minorVersion) {
    return QStringLiteral("RFB 003.00%1\n").arg(minorVersion).toUtf8();
}

QByteArray securityTypeNoneChoice() { return QByteArray(1, '\x01'); }

QByteArray clientInitShared() { return QByteArray(1, '\x01'); }

QByteArray setEncodingsMessage() {
    QByteArray out;
    out.append('\x02');
    out.append('\0');
    // This count must match the number of encodings appended below. Raw needs no entry, since RFB
    // lets a server send it unasked.
    appendMessageU16(out, 2);
    appendMessageS32(out, 50);
    appendMessageS32(out, 9);
    return out;
}

QByteArray setPixelFormatMessage(const RfbPixelFormat& format) {
    // Message type 0 and its three padding bytes.
    QByteArray out(4, '\0');
    out.append(pixelFormatBytes(format));
    return out;
}

QByteArray framebufferUpdateRequestMessage(bool incremental, quint16 width, quint16 height) {
    QByteArray out;
    out.append('\x03');
    out.append(incremental ? '\x01' : '\0');
    appendMessageU16(out, 0);
    appendMessageU16(out, 0);
    appendMessageU16(out, width);
    appendMessageU16(out, height);
    return out;
}

QByteArray keepAlivePointerEvent() {
    QByteArray out(6, '\0');
    out[0] = '\x05';
    return out;
}

QByteArray userTerminationMessage(quint8 flag) {
    QByteArray out;
    out.append(static_cast<char>(18));
    out.append(static_cast<char>(flag));
    return out;
}

}  // namespace lumikon
