// The two decompressors of Ultra rectangles: the payload is the rectangle's
// raw pixel block, compressed with LZ4 or LZO1X. Each expects exactly the
// rectangle's size and never writes past the output it is given.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QtGlobal>
#include <span>

namespace lumikon {

// What a decompression wrote: `length` valid bytes at the start of the output
// (fewer than expected when the payload was short); `failed` when the payload
// does not fit the rectangle or is corrupt, and nothing of it may be drawn.
struct UltraOutput {
    qsizetype length = 0;
    bool failed = false;
};

// The output a decompressor needs for a rectangle: its pixel bytes (width x
// height x bits per pixel / 8) rounded up to whole 32-bit words.
qint64 ultraOutputCapacity(const QRect& rect, int bitsPerPixel);

class UltraLz4Decompressor {
public:
    UltraLz4Decompressor(const QRect& rect, int bitsPerPixel);
    // Writes at most output.size() bytes, which should be ultraOutputCapacity.
    UltraOutput decompress(const QByteArray& payload, std::span<uchar> output) const;

private:
    // The rectangle's pixel bytes: width x height x bits per pixel / 8.
    qint64 m_calculatedUncompressedBytes = 0;
};

class UltraLzoDecompressor {
public:
    UltraLzoDecompressor(const QRect& rect, int bitsPerPixel);
    // Writes at most output.size() bytes, which should be ultraOutputCapacity.
    UltraOutput decompress(const QByteArray& payload, std::span<uchar> output) const;

private:
    // The rectangle's pixel bytes: width x height x bits per pixel / 8.
    qint64 m_calculatedUncompressedBytes = 0;
};

}  // namespace lumikon
