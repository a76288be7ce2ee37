// Server-side RFB bytes for the state-machine tests, built field by field as
// RFC 6143 and the KVM server's extensions lay them out.
#pragma once

#include <QByteArray>
#include <QString>

namespace lumikon::test {

// Builds the byte sequences a server sends, from single integers up to the whole handshake, update
// headers and rectangles. The larger builders put their messages together from the smaller ones,
// and a test joins the results into a stream. Protocol integers are written high byte first, while
// pixel data is little-endian to match the announced format.
inline void putU16(QByteArray& out, quint16 v) {
    out.append(static_cast<char>(v >> 8));
    out.append(static_cast<char>(v & 0xFF));
}

inline void putU32(QByteArray& out, quint32 v) {
    putU16(out, static_cast<quint16>(v >> 16));
    putU16(out, static_cast<quint16>(v & 0xFFFF));
}

// 32 bpp, depth 24, little-endian, 0x00RRGGBB.
inline QByteArray xrgbFormatBytes() {
    // The fields add up to the 16 bytes of a pixel format: 4 single bytes, three 2-byte maxima, 3
    // shifts and 3 bytes of padding.
    QByteArray f;
    f.append('\x20');
    f.append('\x18');
    f.append('\0');
    f.append('\x01');
    putU16(f, 255);
    putU16(f, 255);
    putU16(f, 255);
    f.append('\x10');
    f.append('\x08');
    f.append('\0');
    f.append(3, '\0');
    return f;
}

inline QByteArray serverInitBytes(quint16 w, quint16 h, const QByteArray& format, const QString& name) {
    QByteArray out;
    putU16(out, w);
    putU16(out, h);
    out.append(format);
    const QByteArray utf8 = name.toUtf8();
    // The length counts UTF-8 bytes, not characters, so it is taken after the conversion.
    putU32(out, static_cast<quint32>(utf8.size()));
    out.append(utf8);
    return out;
}

// Version 3.8, security type None offered with type 2, result OK.
inline QByteArray handshake38(quint16 w, quint16 h, const QString& name = QStringLiteral("LZ4#desk")) {
    QByteArray out("RFB 003.008\n");
    // The first byte is the number of security types; the types 2 and 1 follow.
    out.append(QByteArray("\x02\x02\x01", 3));
    putU32(out, 0);
    out.append(serverInitBytes(w, h, xrgbFormatBytes(), name));
    return out;
}

inline QByteArray updateHeader(quint16 count) {
    // The two zeros are message type 0 and its padding byte.
    QByteArray out(2, '\0');
    putU16(out, count);
    return out;
}

inline QByteArray rectangleBytes(quint16 x, quint16 y, quint16 w, quint16 h, qint32 encoding,
                                 const QByteArray& data) {
    QByteArray out;
    putU16(out, x);
    putU16(out, y);
    putU16(out, w);
    putU16(out, h);
    putU32(out, static_cast<quint32>(encoding));
    putU32(out, static_cast<quint32>(data.size()));
    // Encoding 50 has four more bytes between the length and the data, and the length does not
    // include them.
    if (encoding == 50) out.append(QByteArray("\xAA\xBB\xCC\xDD", 4));
    out.append(data);
    return out;
}

// w x h xrgb pixels of one colour.
inline QByteArray solidPixels(int w, int h, quint32 rgb) {
    QByteArray out;
    for (int i = 0; i < w * h; ++i) {
        // Lowest byte first: 0x112233 is written as 33 22 11 00.
        out.append(static_cast<char>(rgb & 0xFF));
        out.append(static_cast<char>((rgb >> 8) & 0xFF));
        out.append(static_cast<char>((rgb >> 16) & 0xFF));
        out.append('\0');
    }
    return out;
}

}  // namespace lumikon::test
