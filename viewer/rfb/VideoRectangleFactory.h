// The rectangle of encoding 50 (a piece of an H.264 or AV1 stream), whose
// decoder lives in the video library.
#pragma once

#include <QRect>
#include <memory>

namespace lumikon {

class QRfbEncodedRectangle;

// The video rectangle for `rect`, owned by the caller.
std::unique_ptr<QRfbEncodedRectangle> createVideoRectangle(const QRect& rect);

}  // namespace lumikon
