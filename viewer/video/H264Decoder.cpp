/*
 * Decodes H.264 payloads with libavcodec into rows of four-byte pixels as wide as the rectangle.
 * decodeH264 sets the decoder up on first need, sends it the payload, and getRawBuffer then takes
 * pictures until the decoder wants more input. A picture goes straight through the I420 conversion
 * or by way of libswscale and a buffer of its own, and is cropped to the rectangle. The decoder,
 * the negotiated picture format and the timestamps live in the process-wide video state and carry
 * over from payload to payload. Throughout the payload path, a bool result of true means failure
 * or nothing to draw.
 */
#include "viewer/video/H264Decoder.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/macros.h>
}

#include <algorithm>
#include <cstring>

#include "viewer/video/I420Conversion.h"
#include "viewer/video/VideoLog.h"
#include "viewer/video/VideoOutputBuffer.h"
#include "viewer/video/VideoState.h"

namespace lumikon {
namespace {

// 1/60 s in 100-ns units: payloads are stamped as if they came at 60 Hz.
constexpr std::int64_t kH264SampleDuration = 166666;
constexpr AVRational kH264TimeBase{1, 10'000'000};
// Bounds the receive calls made for one payload, so the loop in getRawBuffer ends even if the
// decoder never asks for input.
constexpr int kH264OutputCallLimit = 50;
// Serves both as the spare bytes after a row and as the alignment of the row stride.
constexpr int kH264ConverterSlack = 64;

// Widens with the sign kept, to match the %llx in the log lines: -22 is printed as
// ffffffffffffffea.
long long shown(int code) { return static_cast<long long>(code); }

// Only once the decoder is set up, which loads the libraries.
const FfmpegCalls& av() { return loadedFfmpegCalls(); }

QString withCode(const char* text, int code) {
    return QString::fromLatin1(text) + QStringLiteral(", hr=0x") + resultCodeText(code);
}

// Every failure of a payload: its log line, its error text where it has one,
// nothing to take from the output.
bool failH264(qint64& outputLength, QString& errorText, const QString& logLine,
              const QString& text = {}) {
    logVideoError(logLine);
    if (!text.isEmpty()) errorText = text;
    outputLength = 0;
    // The constant true lets callers report a failure and leave in one return statement.
    return true;
}

// Loads the libraries, then opens the decoder. Until every step has succeeded decoderReady stays
// unset, so after a failure the next payload that is not empty tries the set-up again.
bool setUpH264Decoder(H264DecoderState& state, int call, qint64& outputLength,
                      QString& errorText) {
    // A system without the libraries has no H.264 decoder, as one whose
    // libavcodec lacks it.
    QString unloaded;
    // This check must come before the first av() call, which dereferences the loaded table without
    // testing it.
    if (ffmpegCalls(unloaded) == nullptr) {
        return failH264(outputLength, errorText,
                        QStringLiteral("[getRawBuffer] call=%1 H.264 libraries not loaded: %2").arg(call).arg(unloaded),
                        withCode("MFTEnumEx failed or no H.264 decoder", 0));
    }
    const AVCodec* codec = av().avcodec_find_decoder(AV_CODEC_ID_H264);
    if (codec == nullptr) {
        return failH264(outputLength, errorText,
                        QString::asprintf("[getRawBuffer] call=%d MFTEnumEx failed hr=0x%llx", call, 0LL),
                        withCode("MFTEnumEx failed or no H.264 decoder", 0));
    }
    state.decoder.reset(av().avcodec_alloc_context3(codec));
    state.packet.reset(av().av_packet_alloc());
    state.frame.reset(av().av_frame_alloc());
    // Stands as the error when one of the three allocations gave null and the open below is
    // skipped.
    int result = AVERROR(ENOMEM);
    if (state.decoder && state.packet && state.frame) {
        // A picture out for every access unit in, as the server sends one per update.
        state.decoder->flags |= AV_CODEC_FLAG_LOW_DELAY;
        // Slice threads share the work within one picture. Frame threads would hold pictures back
        // for later payloads, against the low delay asked for above.
        state.decoder->thread_type = FF_THREAD_SLICE;
        state.decoder->pkt_timebase = kH264TimeBase;
        // No picture larger than the largest framebuffer the viewer takes
        // (16384 x 16384): the RGB buffer is sized from the picture.
        state.decoder->max_pixels = 16384 * 16384;
        result = av().avcodec_open2(state.decoder.get(), codec, nullptr);
    }
    if (result < 0) {
        // Drops the half-opened decoder; a packet and frame left behind are replaced by the next
        // attempt.
        state.decoder.reset();
        return failH264(outputLength, errorText,
                        QString::asprintf("[getRawBuffer] call=%d ActivateObject failed hr=0x%llx",
                                          call, shown(result)),
                        withCode("ActivateObject (H.264 decoder) failed", result));
    }
    state.decoderReady = true;
    return false;
}

// Copies the payload into a packet, stamps it and gives it to the decoder. The pictures are
// fetched separately by getRawBuffer.
bool sendPayload(H264DecoderState& state, const QByteArray& payload, int call,
                 qint64& outputLength, QString& errorText) {
    AVPacket* packet = state.packet.get();
    av().av_packet_unref(packet);
    // av_new_packet also allocates the zeroed padding that libavcodec may read past the end of the
    // data, which the payload's own buffer does not promise.
    int result = av().av_new_packet(packet, static_cast<int>(payload.size()));
    if (result < 0) {
        return failH264(outputLength, errorText,
                        QString::asprintf("[getRawBuffer] call=%d MFCreateMemoryBuffer failed hr=0x%llx",
                                          call, shown(result)),
                        withCode("MFCreateMemoryBuffer failed", result));
    }
    std::memcpy(packet->data, payload.constData(), static_cast<std::size_t>(payload.size()));
    packet->pts = state.nextSampleTime;
    packet->duration = kH264SampleDuration;
    // The time moves on before the send, so a payload the decoder refuses still uses up its slot
    // and timestamps keep rising.
    state.nextSampleTime += kH264SampleDuration;
    result = av().avcodec_send_packet(state.decoder.get(), packet);
    // The decoder holds its own reference to what it still needs, so the packet can be emptied
    // whether or not the send succeeded.
    av().av_packet_unref(packet);
    if (result < 0) {
        return failH264(outputLength, errorText,
                        QString::asprintf("[getRawBuffer] call=%d ProcessInput failed hr=0x%llx", call,
                                          shown(result)),
                        withCode("ProcessInput failed", result));
    }
    return false;
}

// Compares with what NegotiateOutputType last stored. A change of size or pixel format makes the
// converter and its buffer unusable.
bool differsFromNegotiated(const H264DecoderState& state, const AVFrame& frame) {
    return frame.width != state.frameWidth || frame.height != state.frameHeight ||
           frame.format != state.frameFormat;
}

// Makes output at least as long as the rectangle's pixels (a longer output
// of an earlier picture of this payload is kept) and clears it where the
// picture of `columns` x `rows` does not reach, so an earlier picture never
// shows through.
void prepareOutput(const VideoFrameDecoder& decoder, QByteArray& output, int columns, int rows) {
    const int width = decoder.rectangle.width();
    // The second term covers the four bytes written per pixel whatever the rectangle's depth. For
    // 5 x 3 at 16 bits the first gives 30, rounded up to 32, while the rows need 5 * 4 * 3 = 60,
    // so 60 is taken.
    const qint64 wanted = std::max<qint64>((decoder.m_calculatedUncompressedBytes + 3) / 4 * 4,
                                           qint64{width} * 4 * rows);
    // The present size counts only while the output is not shared with another QByteArray.
    acquireOutput(output, std::max(wanted, output.isDetached() ? output.size() : 0));
    clearAroundPicture(output, width, columns, rows, output.size());
}

// libavcodec's 8-bit 4:2:0 pictures in limited range go straight into the
// output by the integer BT.601 conversion; libswscale, which writes whole
// vectors past a row's end, stays for every other layout.
bool convertsDirectly(const AVFrame& frame) {
    // Full range shows up either as this colour range or as a separate "J" pixel format, and both
    // fail the test. A picture that states no range is converted directly.
    return frame.format == AV_PIX_FMT_YUV420P && frame.color_range != AVCOL_RANGE_JPEG;
}

// Only borrows the frame's planes, so the result is valid until the frame is unreferenced. One
// chroma stride serves both U and V.
I420Picture planesOf(const AVFrame& frame) {
    I420Picture planes;
    planes.luma = frame.data[0];
    planes.chromaU = frame.data[1];
    planes.chromaV = frame.data[2];
    planes.lumaStride = frame.linesize[0];
    planes.chromaStride = frame.linesize[1];
    planes.width = frame.width;
    planes.height = frame.height;
    return planes;
}

// Moves the part of the converted picture that fits the rectangle. The strides differ: a picture
// 100 pixels wide has 512-byte source rows, while a rectangle of that width has 400-byte rows, so
// the rows cannot be copied as one block.
void copyRows(const H264DecoderState& state, int width, int height, int rowBytes, QByteArray& output) {
    const std::uint8_t* source = state.converterOutput.data();
    auto* destination = reinterpret_cast<std::uint8_t*>(output.data());
    const std::size_t bytes = static_cast<std::size_t>(width) * 4;
    for (int row = 0; row < height; ++row) {
        std::memcpy(destination + static_cast<std::size_t>(row) * rowBytes,
                    source + static_cast<std::size_t>(row) * state.converterOutputStride, bytes);
    }
}

// Converts the whole picture through libswscale into the converter's own
// buffer; true with the failure reported when that fails.
bool convertThroughConverter(H264DecoderState& state, const AVFrame& frame, qint64& outputLength,
                             QString& errorText, int call) {
    int result = EnsureNV12ToXRGBColorConverter(state);
    if (result < 0) {
        return failH264(outputLength, errorText,
                        QString::asprintf("[getRawBuffer] call=%d EnsureNV12ToXRGBColorConverter failed hr=0x%llx",
                                          call, shown(result)),
                        withCode("EnsureNV12ToXRGBColorConverter failed", result));
    }
    // BGR0 is a packed format, so only the first plane and stride are used.
    std::uint8_t* converted[4] = {state.converterOutput.data(), nullptr, nullptr, nullptr};
    const int convertedStride[4] = {state.converterOutputStride, 0, 0, 0};
    result = av().sws_scale(state.converter.get(), frame.data, frame.linesize, 0, state.frameHeight,
                       converted, convertedStride);
    // sws_scale returns the number of rows written; zero is as much a failure as a negative code.
    if (result <= 0) {
        return failH264(outputLength, errorText,
                        QString::asprintf("[getRawBuffer] call=%d ColorConvert ProcessOutput failed hr=0x%llx",
                                          call, shown(result)),
                        withCode("ColorConvert ProcessOutput failed", result));
    }
    // Fewer rows than the picture has would leave rows of an earlier picture in the reused buffer,
    // so a partial result is not copied.
    if (result < state.frameHeight) {
        const qint64 neededBytes = qint64{state.converterOutputStride} * state.frameHeight;
        return failH264(outputLength, errorText,
                        QString::asprintf("[getRawBuffer] call=%d ColorConvert curOut(%u) < needed(%u)", call,
                                          static_cast<unsigned>(qint64{result} * state.converterOutputStride),
                                          static_cast<unsigned>(neededBytes)));
    }
    return false;
}

// Draws one decoded picture into the output. The picture's size must already be negotiated, and
// the frame must stay referenced until this returns.
bool convertFrame(VideoFrameDecoder& decoder, H264DecoderState& state, const AVFrame& frame,
                  QByteArray& output, qint64& outputLength, QString& errorText, int call) {
    const QRect& rect = decoder.rectangle;
    const int decodedWidth = state.frameWidth > 0 ? state.frameWidth : rect.width();
    const int decodedHeight = state.frameHeight > 0 ? state.frameHeight : rect.height();
    // The smaller size wins on each axis: a 1920 x 1088 picture for a 1920 x 1080 rectangle loses
    // its last 8 rows.
    const int copiedWidth = std::min(rect.width(), decodedWidth);
    const int copiedHeight = std::min(rect.height(), decodedHeight);
    // An empty area is not an error: there are no bytes to take, and the caller still counts the
    // picture as produced.
    if (copiedWidth <= 0 || copiedHeight <= 0) {
        outputLength = 0;
        return false;
    }
    const bool direct = convertsDirectly(frame);
    // Conversion through libswscale comes before prepareOutput, so its failure leaves the output's
    // pixels as they were.
    if (!direct && convertThroughConverter(state, frame, outputLength, errorText, call)) return true;
    // Rows keep the rectangle's width, so a narrower picture lands top-left.
    const int rowBytes = rect.width() * 4;
    // This may replace the output's storage, so the data pointer is fetched only afterwards.
    prepareOutput(decoder, output, copiedWidth, copiedHeight);
    if (direct) {
        convertI420Area(planesOf(frame), copiedWidth, copiedHeight,
                        reinterpret_cast<std::uint8_t*>(output.data()), rowBytes);
    } else {
        copyRows(state, copiedWidth, copiedHeight, rowBytes, output);
    }
    // The output can be longer than the rectangle's pixels through rounding or an earlier picture;
    // the surplus is not offered for drawing.
    outputLength = std::min<qint64>(decoder.m_calculatedUncompressedBytes, output.size());
    return false;
}

bool noFrameDecoded(int call, qint64& outputLength, QString& errorText) {
    return failH264(outputLength, errorText,
                    QString::asprintf("[getRawBuffer] call=%d no frame decoded", call),
                    QStringLiteral("No frame decoded from H.264 bitstream"));
}

}  // namespace

// Records the size, stride and format of a picture as the ones later conversions work with. It
// needs an open decoder and a picture with a positive size; on an error nothing stored has
// changed.
int NegotiateOutputType(H264DecoderState& state, const AVFrame& frame) {
    if (!state.decoder) return AVERROR(EFAULT);
    if (frame.width <= 0 || frame.height <= 0) return AVERROR(EINVAL);
    state.frameWidth = frame.width;
    state.frameHeight = frame.height;
    state.lumaStride = frame.linesize[0];
    state.frameFormat = static_cast<AVPixelFormat>(frame.format);
    // The converter was made for the former size and format. Dropping it here makes
    // EnsureNV12ToXRGBColorConverter build a new one when next needed.
    state.converter.reset();
    state.converterReady = false;
    const int pictureBytes =
        av().av_image_get_buffer_size(state.frameFormat, state.frameWidth, state.frameHeight, 1);
    const char* layout = av().av_get_pix_fmt_name(state.frameFormat);
    if (layout == nullptr) layout = "unknown";
    logVideoInfo(QString::asprintf("[NegotiateOutputType] %s w=%d h=%d strideY=%d", layout,
                                   state.frameWidth, state.frameHeight, state.lumaStride));
    logVideoInfo(QString::asprintf("[NegotiateOutputType] %s cbSize=%d", layout, pictureBytes));
    // If libavutil cannot give a size, the 4:2:0 rule stands in, a full luma plane plus half as
    // much chroma: a stride of 128 and 100 rows give 19200 bytes.
    state.requiredOutputSize = pictureBytes > 0
                                   ? static_cast<std::uint32_t>(pictureBytes)
                                   : static_cast<std::uint32_t>(std::int64_t{state.lumaStride} *
                                                                state.frameHeight * 3 / 2);
    return 0;
}

// Builds the libswscale context and its target buffer for the negotiated format and keeps both
// until the next negotiation. Source and target sizes are equal, so pictures are converted but not
// scaled.
int EnsureNV12ToXRGBColorConverter(H264DecoderState& state) {
    if (state.converterReady && state.converter) return 0;
    if (state.frameWidth <= 0 || state.frameHeight <= 0 || state.lumaStride <= 0) {
        return AVERROR(EINVAL);
    }
    const int width = state.frameWidth;
    const int height = state.frameHeight;
    // BT.601 for limited-range pictures, full range for the "j" layouts: what
    // libswscale assumes when nothing is set, as the AV1 path does.
    SwsContext* converter = av().sws_getContext(width, height, state.frameFormat, width, height,
                                           AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
    // The stored state is touched only after the context exists, so a failed attempt is repeated
    // at the next picture.
    if (converter == nullptr) return AVERROR(EINVAL);
    state.converter.reset(converter);
    state.converterReady = true;
    // Room for a vector past every row and a row past the last.
    state.converterOutputStride = FFALIGN(width * 4 + kH264ConverterSlack, kH264ConverterSlack);
    state.converterOutput.assign(
        static_cast<std::size_t>(state.converterOutputStride) * (height + 1) + kH264ConverterSlack, 0);
    return 0;
}

// Takes every picture the decoder has ready after a send. Each is drawn into the same output, so
// the last one remains when a payload yields several.
bool getRawBuffer(VideoFrameDecoder& decoder, H264DecoderState& state, QByteArray& output,
                  qint64& outputLength, QString& errorText, int call) {
    AVFrame* frame = state.frame.get();
    bool produced = false;
    for (int n = 1;; ++n) {
        // Reaching the limit only ends the loop: pictures drawn so far still count as a result.
        if (n > kH264OutputCallLimit) {
            logVideoError(QString::asprintf(
                "[getRawBuffer] call=%d ProcessOutput loop exceeded 50 iterations, breaking", call));
            break;
        }
        int result = av().avcodec_receive_frame(state.decoder.get(), frame);
        // The normal end: the decoder has nothing more to give until the next payload.
        if (result == AVERROR(EAGAIN)) break;
        if (result < 0) {
            // A failure here discards the whole payload, even when an earlier picture of it was
            // already drawn, because the output length goes back to 0.
            return failH264(outputLength, errorText,
                            QString::asprintf("[getRawBuffer] call=%d ProcessOutput failed hr=0x%llx",
                                              call, shown(result)),
                            withCode("ProcessOutput failed", result));
        }
        // Catches a change of stream format between pictures, so the conversion below works with
        // the size and format of this frame.
        if (differsFromNegotiated(state, *frame)) {
            logVideoInfo(QString::asprintf(
                "[getRawBuffer] call=%d ProcessOutput -> STREAM_CHANGE / TYPE_NOT_SET", call));
            result = NegotiateOutputType(state, *frame);
            if (result < 0) {
                av().av_frame_unref(frame);
                return failH264(
                    outputLength, errorText,
                    QString::asprintf(
                        "[getRawBuffer] call=%d NegotiateOutputType(stream change) failed hr=0x%llx",
                        call, shown(result)),
                    withCode("NegotiateOutputType (stream change) failed", result));
            }
        }
        const bool failed =
            convertFrame(decoder, state, *frame, output, outputLength, errorText, call);
        // Released before the result is looked at, so success and failure both hand the picture's
        // buffers back to the decoder.
        av().av_frame_unref(frame);
        if (failed) return true;
        produced = true;
    }
    return produced ? false : noFrameDecoded(call, outputLength, errorText);
}

bool decodeH264(VideoFrameDecoder& decoder, QByteArray& output, const QByteArray& payload,
                qint64& outputLength, QString& errorText) {
    // Shared by all video rectangles: a picture may be coded as a difference from earlier ones, so
    // the decoder has to live on between payloads.
    H264DecoderState& state = videoState().h264;
    // Numbers the log lines of one payload; empty and failed payloads use up a number too.
    const int call = state.callCounter++;
    if (payload.isEmpty()) {
        return failH264(outputLength, errorText,
                        QString::asprintf("[getRawBuffer] call=%d empty compressed buffer", call),
                        QStringLiteral("Empty compressed buffer"));
    }
    // The order is fixed: the decoder must be ready before the send, and the send must succeed
    // before pictures are fetched. The first failure ends the payload with its log line written
    // and the length at 0.
    if (!state.decoderReady && setUpH264Decoder(state, call, outputLength, errorText)) return true;
    if (sendPayload(state, payload, call, outputLength, errorText)) return true;
    if (getRawBuffer(decoder, state, output, outputLength, errorText, call)) return true;
    // Reached only when the payload gave at least one picture.
    keepOutputForReuse(output);
    return false;
}

}  // namespace lumikon
