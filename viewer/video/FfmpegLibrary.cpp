#include "viewer/video/FfmpegLibrary.h"

#include <dlfcn.h>


namespace lumikon {
namespace {

#define LUMIKON_SONAME(base, major) (QStringLiteral(base ".so.") + QString::number(major))

// A handle of the loader's: the libraries are never unloaded (the decoder's
// state is process-wide and freed at exit through these very calls), so
// each is opened once and kept.
void* openLibrary(const QString& name, QString& reason) {
    void* handle = ::dlopen(name.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) reason = QString::fromLocal8Bit(::dlerror());
    return handle;
}

template <typename Call>
bool take(void* library, const char* name, Call& call, QString& reason) {
    call = reinterpret_cast<Call>(::dlsym(library, name));
    if (call == nullptr) reason = QStringLiteral("%1 has no %2").arg(QString::fromLocal8Bit(::dlerror()), name);
    return call != nullptr;
}

#define LUMIKON_TAKE(library, call) take(library, #call, calls.call, reason)

bool takeCodecCalls(void* codec, FfmpegCalls& calls, QString& reason) {
    return LUMIKON_TAKE(codec, avcodec_find_decoder) && LUMIKON_TAKE(codec, avcodec_alloc_context3) &&
           LUMIKON_TAKE(codec, avcodec_open2) && LUMIKON_TAKE(codec, avcodec_send_packet) &&
           LUMIKON_TAKE(codec, avcodec_receive_frame) && LUMIKON_TAKE(codec, avcodec_free_context) &&
           LUMIKON_TAKE(codec, av_packet_alloc) && LUMIKON_TAKE(codec, av_packet_free) &&
           LUMIKON_TAKE(codec, av_packet_unref) && LUMIKON_TAKE(codec, av_new_packet);
}

bool takeUtilityCalls(void* utility, FfmpegCalls& calls, QString& reason) {
    return LUMIKON_TAKE(utility, av_frame_alloc) && LUMIKON_TAKE(utility, av_frame_free) &&
           LUMIKON_TAKE(utility, av_frame_unref) && LUMIKON_TAKE(utility, av_image_get_buffer_size) &&
           LUMIKON_TAKE(utility, av_get_pix_fmt_name);
}

bool takeScaleCalls(void* scale, FfmpegCalls& calls, QString& reason) {
    return LUMIKON_TAKE(scale, sws_getContext) && LUMIKON_TAKE(scale, sws_scale) &&
           LUMIKON_TAKE(scale, sws_freeContext);
}

#undef LUMIKON_TAKE

}  // namespace

QStringList ffmpegLibraryNames() {
    return {LUMIKON_SONAME("libavcodec", LIBAVCODEC_VERSION_MAJOR),
            LUMIKON_SONAME("libavutil", LIBAVUTIL_VERSION_MAJOR),
            LUMIKON_SONAME("libswscale", LIBSWSCALE_VERSION_MAJOR)};
}

std::optional<FfmpegCalls> loadFfmpegCalls(const QStringList& names, QString& reason) {
    if (names.size() != 3) {
        reason = QStringLiteral("three libraries are needed");
        return std::nullopt;
    }
    void* codec = openLibrary(names[0], reason);
    void* utility = codec != nullptr ? openLibrary(names[1], reason) : nullptr;
    void* scale = utility != nullptr ? openLibrary(names[2], reason) : nullptr;
    if (scale == nullptr) return std::nullopt;
    FfmpegCalls calls{};
    if (!takeCodecCalls(codec, calls, reason) || !takeUtilityCalls(utility, calls, reason) ||
        !takeScaleCalls(scale, calls, reason)) {
        return std::nullopt;
    }
    return calls;
}

const FfmpegCalls* ffmpegCalls(QString& reason) {
    // Never destroyed (a table of addresses has nothing to destroy): the
    // decoder's process-wide state is freed at exit through these calls,
    // after statics made later than it, as this one is, are gone.
    static QString refusal;
    static const std::optional<FfmpegCalls> loaded = loadFfmpegCalls(ffmpegLibraryNames(), refusal);
    if (!loaded) reason = refusal;
    return loaded ? &*loaded : nullptr;
}

const FfmpegCalls& loadedFfmpegCalls() {
    QString unused;
    return *ffmpegCalls(unused);
}

}  // namespace lumikon
