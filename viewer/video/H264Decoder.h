// The H.264 path of the video rectangles: each payload is one access unit of
// an Annex B stream, decoded by libavcodec with low delay and converted to
// the rectangle's B, G, R, X pixels by libswscale.
#pragma once

#include <QByteArray>
#include <QString>

#include "viewer/video/H264DecoderState.h"
#include "viewer/video/VideoFrameDecoder.h"

namespace lumikon {

// Same arguments and result as decodeAV1: true when there is nothing to draw.
bool decodeH264(VideoFrameDecoder& decoder, QByteArray& output, const QByteArray& payload,
                qint64& outputLength, QString& errorText);

// Takes the decoder's picture as the new output type: its size, luma stride
// and layout; the converter is made anew for the next picture. 0 or a
// negative libav error.
int NegotiateOutputType(H264DecoderState& state, const AVFrame& frame);

// Makes the converter for the negotiated picture unless it is ready. 0 or a
// negative error.
int EnsureNV12ToXRGBColorConverter(H264DecoderState& state);

// Pulls every picture the decoder has for this payload and converts the
// newest into output; true when none came or one failed.
bool getRawBuffer(VideoFrameDecoder& decoder, H264DecoderState& state, QByteArray& output,
                  qint64& outputLength, QString& errorText, int call);

}  // namespace lumikon
