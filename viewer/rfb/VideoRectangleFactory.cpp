/*
 * Makes each video rectangle a QRfbAV1Rectangle, returned as its base type.
 */
#include "viewer/rfb/VideoRectangleFactory.h"

#include "viewer/rfb/QRfbAV1Rectangle.h"

namespace lumikon {

std::unique_ptr<QRfbEncodedRectangle> createVideoRectangle(const QRect& rect) {
    return std::make_unique<QRfbAV1Rectangle>(rect);
}

}  // namespace lumikon
