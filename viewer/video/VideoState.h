// What the video rectangles keep for the whole process: the codec decided by
// the first video rectangle and one decoder per codec, so that every payload
// continues one stream. Used from the one thread that decodes rectangles.
#pragma once

#include <dav1d/dav1d.h>

#include <QByteArray>

#include <memory>
#include <string>

#include "viewer/video/H264DecoderState.h"

namespace lumikon {

enum class VideoCodec { Undecided = 0, H264 = 1, AV1 = 2 };

struct Dav1dContextClose {
    void operator()(Dav1dContext* context) const { dav1d_close(&context); }
};

// How the OBU reader hands a payload to the decoder: all of it, as fast as
// it decodes.
struct ObuReaderSettings {
    std::string demuxerName;
    unsigned pictureLimit = 0;  // 0: no limit
    unsigned skippedPictures = 0;
    bool realTimePacing = false;
};

struct VideoState {
    VideoCodec codec = VideoCodec::Undecided;
    std::unique_ptr<Dav1dContext, Dav1dContextClose> av1Decoder;
    ObuReaderSettings reader;
    H264DecoderState h264;
    // The last output buffer handed out, for the next picture to reuse.
    QByteArray pixels;
};

// Made on first use, kept until the process ends.
VideoState& videoState();

}  // namespace lumikon
