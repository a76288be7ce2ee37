// The decoder record of one video rectangle: its place and the byte count of
// its pixels, which bounds what the decoders write for it.
#pragma once

#include <QRect>

#include <cstdint>

namespace lumikon {

struct VideoFrameDecoder {
    VideoFrameDecoder(const QRect& rect, std::int32_t bitsPerPixel);

    QRect rectangle;
    // Width × height × bits per pixel / 8 of the rectangle.
    std::int64_t m_calculatedUncompressedBytes = 0;
    std::int32_t bitsPerPixel = 0;
};

}  // namespace lumikon
