/*
 * Translates a pixel format between its 16 wire bytes and the struct. Reader and writer share one
 * byte layout, so a change to an offset or a field's width must be made in both.
 */
#include "viewer/rfb/PixelFormat.h"

namespace lumikon {

namespace {

int pixelFormatU16(QByteArrayView bytes, qsizetype offset) {
    // Without the unsigned casts a signed char would extend its sign: 0x03 0xFF must give 1023,
    // not -1.
    return (static_cast<quint8>(bytes[offset]) << 8) | static_cast<quint8>(bytes[offset + 1]);
}

void appendPixelFormatU16(QByteArray& out, int value) {
    out.append(static_cast<char>((value >> 8) & 0xFF));
    out.append(static_cast<char>(value & 0xFF));
}

}  // namespace

std::optional<RfbPixelFormat> readPixelFormat(QByteArrayView bytes) {
    // Longer input is accepted, and bytes 13 to 15 are padding that is not read.
    if (bytes.size() < kPixelFormatSize) return std::nullopt;
    RfbPixelFormat format;
    format.bitsPerPixel = static_cast<quint8>(bytes[0]);
    format.depth = static_cast<quint8>(bytes[1]);
    format.bigEndian = bytes[2] != 0;
    format.trueColour = bytes[3] != 0;
    format.redMax = pixelFormatU16(bytes, 4);
    format.greenMax = pixelFormatU16(bytes, 6);
    format.blueMax = pixelFormatU16(bytes, 8);
    // A byte of 0xFF becomes -1, which the pixel conversion takes as an absent channel.
    format.redShift = static_cast<qint8>(bytes[10]);
    format.greenShift = static_cast<qint8>(bytes[11]);
    format.blueShift = static_cast<qint8>(bytes[12]);
    return format;
}

QByteArray pixelFormatBytes(const RfbPixelFormat& format) {
    QByteArray out;
    out.reserve(kPixelFormatSize);
    out.append(static_cast<char>(format.bitsPerPixel));
    out.append(static_cast<char>(format.depth));
    out.append(static_cast<char>(format.bigEndian ? 1 : 0));
    out.append(static_cast<char>(format.trueColour ? 1 : 0));
    appendPixelFormatU16(out, format.redMax);
    appendPixelFormatU16(out, format.greenMax);
    appendPixelFormatU16(out, format.blueMax);
    out.append(static_cast<char>(format.redShift));
    out.append(static_cast<char>(format.greenShift));
    out.append(static_cast<char>(format.blueShift));
    out.append(3, '\0');
    return out;
}

}  // namespace lumikon
