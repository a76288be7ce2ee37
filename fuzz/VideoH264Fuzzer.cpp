// Any bytes as the payload of a video rectangle on the H.264 path: the first
// three bytes choose the rectangle (width, height, 16 or 32 bits per pixel),
// the rest is the payload. The decoder lives on between inputs, as it does
// between rectangles.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "viewer/video/Av1Decoder.h"
#include "viewer/video/CodecDetection.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // An SPS and a PPS start code: H.264.
    lumikon::detectCodec(QByteArray("\x00\x00\x00\x01\x67\x42\x00\x00\x00\x01\x68\xce\x38", 13));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    lumikon::VideoFrameDecoder decoder(QRect(0, 0, 1 + data[0], 1 + data[1]), data[2] & 1 ? 16 : 32);
    const QByteArray payload(reinterpret_cast<const char*>(data + 3), static_cast<qsizetype>(size - 3));
    QByteArray output;
    qint64 length = 0;
    QString text;
    const bool failed = lumikon::decodeAV1(decoder, output, payload, length, text);
    if (!failed && (length < 0 || length > output.size())) std::abort();
    return 0;
}
