/*
 * Does the size arithmetic behind the viewer's limits, in 64 bits wherever pixels are multiplied.
 */
#include "viewer/rfb/RfbLimits.h"

#include <algorithm>

namespace lumikon {

namespace {

// Negative sides count as 0, since a cast would turn them into huge values. Widening before the
// product matters: 65535 x 65535 overflows an int.
quint64 pixelCount(const QRect& rect) {
    return static_cast<quint64>(std::max(rect.width(), 0)) * static_cast<quint64>(std::max(rect.height(), 0));
}

}  // namespace

bool framebufferSizeAllowed(int width, int height) {
    return width <= kMaxFramebufferSide && height <= kMaxFramebufferSide;
}

QString framebufferRefusalText(int width, int height) {
    return QStringLiteral("Server framebuffer of %1 x %2 is larger than the viewer's limit of %3 x %3")
        .arg(width)
        .arg(height)
        .arg(kMaxFramebufferSide);
}

// Touching the edge is allowed: x 1900 with width 20 fits a width of 1920, width 21 does not.
bool rectangleInFramebuffer(const QRect& rect, int width, int height) {
    return rect.x() + rect.width() <= width && rect.y() + rect.height() <= height;
}

QString rectangleOutOfBoundsText(const QRect& rect) {
    return QStringLiteral(" Rectangle out of bounds : %1 %2 at ( %3, %4 )")
        .arg(rect.width())
        .arg(rect.height())
        .arg(rect.x())
        .arg(rect.y());
}

quint64 rawPayloadBound(const QRect& rect, int bitsPerPixel) {
    // Rounds up to whole bytes: 15 bits count as 2 bytes, and a depth of 0 still counts as 1.
    return pixelCount(rect) * static_cast<quint64>(std::clamp((bitsPerPixel + 7) / 8, 1, 4));
}

quint64 ultraPayloadBound(const QRect& rect, int bitsPerPixel) {
    const quint64 raw = rawPayloadBound(rect, bitsPerPixel);
    // For 16384 raw bytes this gives 16384 + 1024 + 67 = 17475.
    return raw + raw / 16 + 64 + 3;
}

quint64 videoPayloadBound(const QRect& rect, int /*bitsPerPixel*/) {
    return pixelCount(rect) * 4 + kVideoPayloadSlack;
}

}  // namespace lumikon
