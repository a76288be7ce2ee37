#include "viewer/rfb/VideoRectangleFactory.h"

#include "viewer/rfb/QRfbEncodedRectangle.h"

namespace lumikon {

std::unique_ptr<QRfbEncodedRectangle> createVideoRectangle(const QRect&) { return nullptr; }

}  // namespace lumikon
