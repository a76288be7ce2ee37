// The rectangle of encoding 50 (a piece of an H.264 or AV1 stream). Its
// decoder lives in the video library; this one function is where the client
// gets its rectangle.
#pragma once

#include <QRect>
#include <memory>

namespace lumikon {

class QRfbEncodedRectangle;

// The video rectangle for `rect`, owned by the caller; none while this build
// has no video decoder, so the client treats encoding 50 as unknown.
std::unique_ptr<QRfbEncodedRectangle> createVideoRectangle(const QRect& rect);

}  // namespace lumikon
