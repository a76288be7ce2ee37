// The two decompressors of Ultra rectangles: the payload is the rectangle's
// raw pixel block, compressed with LZ4 or LZO1X. Each expects exactly the
// rectangle's size and never writes past its output buffer.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QtGlobal>

namespace lumikon {

// What a decompression produced: `pixels` holds `length` valid bytes (fewer
// than expected when the payload was short); `failed` when the payload does not
// fit the rectangle or is corrupt, and nothing of it may be drawn.
struct UltraOutput {
    QByteArray pixels;
    qsizetype length = 0;
    bool failed = false;
};

class UltraLz4Decompressor {
public:
    UltraLz4Decompressor(const QRect& rect, int bitsPerPixel);
    UltraOutput decompress(const QByteArray& payload) const;

private:
    // The rectangle's pixel bytes: width x height x bits per pixel / 8.
    qint64 m_calculatedUncompressedBytes = 0;
};

class UltraLzoDecompressor {
public:
    UltraLzoDecompressor(const QRect& rect, int bitsPerPixel);
    UltraOutput decompress(const QByteArray& payload) const;

private:
    // The rectangle's pixel bytes: width x height x bits per pixel / 8.
    qint64 m_calculatedUncompressedBytes = 0;
};

}  // namespace lumikon
