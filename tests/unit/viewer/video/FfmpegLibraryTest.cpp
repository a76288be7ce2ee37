#include <gtest/gtest.h>

#include "viewer/video/FfmpegLibrary.h"

namespace lumikon {
namespace {

TEST(FfmpegLibraryTest, TheBuildsLibrariesGiveEveryCall) {
    QString reason;
    const FfmpegCalls* calls = ffmpegCalls(reason);
    ASSERT_NE(calls, nullptr) << reason.toStdString();
    EXPECT_TRUE(reason.isEmpty());
    EXPECT_NE(calls->avcodec_find_decoder(AV_CODEC_ID_H264), nullptr);
    EXPECT_NE(calls->av_get_pix_fmt_name(AV_PIX_FMT_YUV420P), nullptr);
    EXPECT_EQ(&loadedFfmpegCalls(), calls);
}

// A system without the libraries, or with one that lacks a call, has no
// H.264 decoder and says why, rather than failing to start the viewer.
TEST(FfmpegLibraryTest, AMissingLibraryOrCallIsRefusedWithItsName) {
    const QStringList names = ffmpegLibraryNames();
    struct Case {
        QStringList names;
        QString named;
    };
    const Case cases[] = {
        {{QStringLiteral("libavcodec.so.1"), names[1], names[2]}, QStringLiteral("libavcodec.so.1")},
        {{names[0], names[1], QStringLiteral("libnosuchscale.so.6")}, QStringLiteral("libnosuchscale.so.6")},
        {{names[0], names[1], QStringLiteral("libz.so.1")}, QStringLiteral("sws_getContext")},
        {{names[0], names[1]}, QStringLiteral("three libraries")},
    };
    for (const Case& row : cases) {
        QString reason;
        EXPECT_FALSE(loadFfmpegCalls(row.names, reason).has_value()) << row.named.toStdString();
        EXPECT_TRUE(reason.contains(row.named)) << reason.toStdString();
    }
}

}  // namespace
}  // namespace lumikon
