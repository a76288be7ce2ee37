// The decoding of video rectangles (encoding 50): decides the codec on the
// first payload, hands H.264 to its decoder and decodes AV1 through dav1d.
#pragma once

#include <QByteArray>
#include <QString>

#include "viewer/video/VideoFrameDecoder.h"

namespace lumikon {

// Fills output with the rectangle's pixels (B, G, R, X bytes, rows of the
// rectangle's width) and outputLength with the bytes to take from it; true
// when the payload gave nothing to draw.
bool decodeAV1(VideoFrameDecoder& decoder, QByteArray& output, const QByteArray& payload,
               qint64& outputLength, QString& errorText);

}  // namespace lumikon
