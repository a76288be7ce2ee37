#include "viewer/video/Av1Decoder.h"

#include <dav1d/dav1d.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "viewer/video/CodecDetection.h"
#include "viewer/video/H264Decoder.h"
#include "viewer/video/I420Conversion.h"
#include "viewer/video/ObuReader.h"
#include "viewer/video/VideoLog.h"
#include "viewer/video/VideoOutputBuffer.h"
#include "viewer/video/VideoState.h"

namespace lumikon {
namespace {

constexpr const char* kSection5Demuxer = "section5";
// dav1d answers EINVAL for a broken stream; a drain that keeps getting it
// gives up after this many in a row.
constexpr int kAv1DrainInvalidLimit = 16;
// The largest picture decoded: the largest framebuffer the viewer takes
// (16384 x 16384). A stream declaring a larger one is refused by dav1d before
// it allocates, so a payload of a few bytes cannot ask for gigabytes.
constexpr unsigned kAv1PictureLimit = 16384u * 16384u;

qint64 roundedUpToFour(qint64 bytes) { return (bytes + 3) / 4 * 4; }

bool ensureAv1Decoder(VideoState& state) {
    if (state.av1Decoder) return true;
    state.reader.demuxerName = kSection5Demuxer;
    Dav1dSettings settings;
    dav1d_default_settings(&settings);
    // One frame in flight: every payload is drained before it is drawn, so
    // frame threads win nothing, and dav1d 1.0's frame-threaded drain can
    // wait forever after a broken payload, which would freeze the viewer.
    settings.max_frame_delay = 1;
    settings.frame_size_limit = kAv1PictureLimit;
    Dav1dContext* context = nullptr;
    if (dav1d_open(&context, &settings) < 0) return false;
    state.av1Decoder.reset(context);
    return true;
}

I420Picture planesOf(const Dav1dPicture& picture) {
    I420Picture planes;
    planes.luma = static_cast<const std::uint8_t*>(picture.data[0]);
    if (picture.p.layout != DAV1D_PIXEL_LAYOUT_I400) {
        planes.chromaU = static_cast<const std::uint8_t*>(picture.data[1]);
        planes.chromaV = static_cast<const std::uint8_t*>(picture.data[2]);
    }
    planes.lumaStride = picture.stride[0];
    planes.chromaStride = picture.stride[1];
    planes.width = picture.p.w;
    planes.height = picture.p.h;
    return planes;
}

// Converts the picture, if one came, and gives it back to the decoder.
struct Av1PictureSink {
    const VideoFrameDecoder& decoder;
    QByteArray& output;
    int pictures = 0;

    void take(Dav1dPicture& picture) {
        const I420Picture planes = planesOf(picture);
        // What the first picture leaves uncovered is black; a later picture
        // of the payload overwrites the first where it reaches.
        if (pictures == 0) {
            const QRect& rect = decoder.rectangle;
            clearAroundPicture(output, rect.width(), std::min(rect.width(), planes.width),
                               std::min(rect.height(), planes.height),
                               std::min<qint64>(decoder.m_calculatedUncompressedBytes, output.size()));
        }
        convertI420ToXRGB(decoder, planes, output);
        dav1d_picture_unref(&picture);
        ++pictures;
    }
};

// Feeds every temporal unit of the input; the last result of the decoder.
int feedTemporalUnits(Dav1dContext* context, DemuxerContext& input, Dav1dData& data,
                      Av1PictureSink& sink) {
    int result = 0;
    do {
        result = dav1d_send_data(context, &data);
        if (result < 0 && result != DAV1D_ERR(EAGAIN)) {
            dav1d_data_unref(&data);
            if (result != DAV1D_ERR(EINVAL)) break;
        }
        Dav1dPicture picture{};
        result = dav1d_get_picture(context, &picture);
        if (result < 0) {
            if (result != DAV1D_ERR(EAGAIN) && result != DAV1D_ERR(EINVAL)) break;
            result = 0;
        } else {
            sink.take(picture);
        }
    } while (data.sz > 0 || input_read(input, data) == 0);
    if (data.sz > 0) dav1d_data_unref(&data);
    return result;
}

void drainPictures(Dav1dContext* context, Av1PictureSink& sink) {
    int invalidInARow = 0;
    for (;;) {
        Dav1dPicture picture{};
        const int result = dav1d_get_picture(context, &picture);
        if (result == DAV1D_ERR(EAGAIN)) return;
        if (result < 0) {
            logVideoError(QString::asprintf("Error decoding frame: %s", std::strerror(-result)));
            if (result != DAV1D_ERR(EINVAL) || ++invalidInARow >= kAv1DrainInvalidLimit) return;
            continue;
        }
        invalidInARow = 0;
        sink.take(picture);
    }
}

bool decodeAv1Payload(VideoFrameDecoder& decoder, QByteArray& output, const QByteArray& payload,
                      qint64& outputLength) {
    const qint64 rounded = roundedUpToFour(decoder.m_calculatedUncompressedBytes);
    acquireOutput(output, rounded);
    if (payload.isEmpty()) return true;
    VideoState& state = videoState();
    if (!ensureAv1Decoder(state)) return true;

    InputContext input;
    ObuInputInfo info;
    if (openInput(input, state.reader.demuxerName.c_str(),
                  reinterpret_cast<const std::uint8_t*>(payload.constData()),
                  static_cast<std::size_t>(payload.size()), info) < 0) {
        logVideoError(QStringLiteral("Failed to open input"));
        return true;
    }
    Dav1dData data{};
    if (input_read(*input, data) < 0) {
        input.reset();
        logVideoError(QStringLiteral("Failed to read input"));
        return true;
    }
    Av1PictureSink sink{decoder, output};
    if (feedTemporalUnits(state.av1Decoder.get(), *input, data, sink) == 0) {
        drainPictures(state.av1Decoder.get(), sink);
    }
    input.reset();
    outputLength = rounded;
    // A payload that showed no picture has nothing to draw: an all-black
    // rectangle would wipe what the screen shows there.
    if (sink.pictures == 0) {
        logVideoError(QStringLiteral("No picture decoded from AV1 payload"));
        return true;
    }
    keepOutputForReuse(output);
    return output.isEmpty();
}

}  // namespace

bool decodeAV1(VideoFrameDecoder& decoder, QByteArray& output, const QByteArray& payload,
               qint64& outputLength, QString& errorText) {
    if (videoState().codec == VideoCodec::Undecided) detectCodec(payload);
    if (videoState().codec == VideoCodec::H264) {
        return decodeH264(decoder, output, payload, outputLength, errorText);
    }
    return decodeAv1Payload(decoder, output, payload, outputLength);
}

}  // namespace lumikon
