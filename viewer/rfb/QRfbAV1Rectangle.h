// Encoding 50: one piece of the server's H.264 or AV1 stream covering the
// rectangle. The process-wide decoder continues the stream from the previous
// piece; this rectangle only holds what its own decode needs.
#pragma once

#include "viewer/rfb/QRfbEncodedRectangle.h"
#include "viewer/video/VideoFrameDecoder.h"

namespace lumikon {

class QRfbAV1Rectangle : public QRfbEncodedRectangle {
    Q_OBJECT
public:
    explicit QRfbAV1Rectangle(const QRect& rect);
    void decode(QByteArray payload) override;

private:
    VideoFrameDecoder decoder_;
};

}  // namespace lumikon
