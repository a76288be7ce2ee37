// The RFB pixel format (16 bytes on the wire): how the server packs a pixel,
// read from ServerInit and message 187, written back in SetPixelFormat, and
// copied into every rectangle as one block.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>
#include <optional>

namespace lumikon {

inline constexpr qsizetype kPixelFormatSize = 16;

struct RfbPixelFormat {
    bool bigEndian = false;
    bool trueColour = false;
    int redShift = 0;
    int greenShift = 0;
    int blueShift = 0;
    int redMax = 0;
    int greenMax = 0;
    int blueMax = 0;
    quint8 bitsPerPixel = 0;
    quint8 depth = 0;

    bool operator==(const RfbPixelFormat&) const = default;
};

// Reads the first 16 bytes; none when fewer are given. The shifts are signed
// bytes, the maxima big-endian u16, a nonzero flag byte means true.
std::optional<RfbPixelFormat> readPixelFormat(QByteArrayView bytes);

// The 16 wire bytes, flags as 0 or 1 and zero padding.
QByteArray pixelFormatBytes(const RfbPixelFormat& format);

}  // namespace lumikon
