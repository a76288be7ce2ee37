/*
 * Works out a rectangle's pixel byte count at construction: 1920 x 1080 at 32 bits gives 8294400.
 */
#include "viewer/video/VideoFrameDecoder.h"

namespace lumikon {

VideoFrameDecoder::VideoFrameDecoder(const QRect& rect, std::int32_t bits)
    : rectangle(rect),
      m_calculatedUncompressedBytes(std::int64_t{rect.width()} * rect.height() * bits / 8),
      bitsPerPixel(bits) {}

}  // namespace lumikon
