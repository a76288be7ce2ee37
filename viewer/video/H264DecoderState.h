// The process-wide H.264 decoder: libavcodec's decoder, the frame it fills,
// the negotiated picture and the converter to 32-bit B, G, R, X pixels.
#pragma once

#include "viewer/video/FfmpegLibrary.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace lumikon {

struct AvCodecContextFree {
    void operator()(AVCodecContext* context) const { loadedFfmpegCalls().avcodec_free_context(&context); }
};
struct AvFrameFree {
    void operator()(AVFrame* frame) const { loadedFfmpegCalls().av_frame_free(&frame); }
};
struct AvPacketFree {
    void operator()(AVPacket* packet) const { loadedFfmpegCalls().av_packet_free(&packet); }
};
struct SwsContextFree {
    void operator()(SwsContext* context) const { loadedFfmpegCalls().sws_freeContext(context); }
};

struct H264DecoderState {
    std::unique_ptr<AVCodecContext, AvCodecContextFree> decoder;
    bool decoderReady = false;
    // Reused for every payload and every frame pulled out of the decoder.
    std::unique_ptr<AVPacket, AvPacketFree> packet;
    std::unique_ptr<AVFrame, AvFrameFree> frame;
    // Bytes of one decoded picture in the decoder's layout.
    std::uint32_t requiredOutputSize = 0;
    // Time stamp of the next payload, in 100-ns units, 1/60 s apart.
    std::int64_t nextSampleTime = 0;
    std::int32_t callCounter = 0;

    // The decoder's pictures as last negotiated; a picture that differs is a
    // change of the stream.
    int frameWidth = 0;
    int frameHeight = 0;
    int lumaStride = 0;
    AVPixelFormat frameFormat = AV_PIX_FMT_NONE;

    // Made for the negotiated picture on its first frame.
    std::unique_ptr<SwsContext, SwsContextFree> converter;
    bool converterReady = false;
    // The converter writes here, not into the rectangle's buffer: for very
    // narrow pictures libswscale writes whole vectors past a row's end.
    std::vector<std::uint8_t> converterOutput;
    int converterOutputStride = 0;
};

}  // namespace lumikon
