// libavcodec, libavutil and libswscale, loaded when the first H.264 payload
// needs them rather than by the loader at every start of the viewer: with
// the hundred libraries they bring, they were most of what a start (and the
// check run that asks the viewer whether it can start) did before main.
#pragma once

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <QString>
#include <QStringList>

#include <optional>

namespace lumikon {

// The calls the H.264 path makes, named as the libraries name them.
struct FfmpegCalls {
    decltype(&::avcodec_find_decoder) avcodec_find_decoder;
    decltype(&::avcodec_alloc_context3) avcodec_alloc_context3;
    decltype(&::avcodec_open2) avcodec_open2;
    decltype(&::avcodec_send_packet) avcodec_send_packet;
    decltype(&::avcodec_receive_frame) avcodec_receive_frame;
    decltype(&::avcodec_free_context) avcodec_free_context;
    decltype(&::av_packet_alloc) av_packet_alloc;
    decltype(&::av_packet_free) av_packet_free;
    decltype(&::av_packet_unref) av_packet_unref;
    decltype(&::av_new_packet) av_new_packet;
    decltype(&::av_frame_alloc) av_frame_alloc;
    decltype(&::av_frame_free) av_frame_free;
    decltype(&::av_frame_unref) av_frame_unref;
    decltype(&::av_image_get_buffer_size) av_image_get_buffer_size;
    decltype(&::av_get_pix_fmt_name) av_get_pix_fmt_name;
    decltype(&::sws_getContext) sws_getContext;
    decltype(&::sws_scale) sws_scale;
    decltype(&::sws_freeContext) sws_freeContext;
};

// The libraries this build was compiled against, by their versioned names.
QStringList ffmpegLibraryNames();

// Loads the named libraries (libavcodec, libavutil, libswscale in that
// order) and takes the calls from them: nothing, with the loader's reason in
// `reason`, when one cannot be loaded or lacks a call. What was loaded stays
// loaded for the life of the process.
std::optional<FfmpegCalls> loadFfmpegCalls(const QStringList& names, QString& reason);

// The calls from ffmpegLibraryNames(), loaded on the first call; nullptr
// when they cannot be, the reason in `reason` on every such call.
const FfmpegCalls* ffmpegCalls(QString& reason);
// The same where they are known to be loaded (the decoder's objects exist).
const FfmpegCalls& loadedFfmpegCalls();

}  // namespace lumikon
