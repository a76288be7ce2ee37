// Test streams for the video decoders: frames of a moving picture encoded by
// the RFB test server's generator, cut into one payload per rectangle, and
// the comparison of decoded pixels with the source frames.
#pragma once

#include <QByteArray>
#include <QRect>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lumikon::testing {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width × height triples
};

struct VideoStreamSet {
    std::vector<QByteArray> records;
    std::vector<RgbImage> frames;
    // Set when the generator could not run (no ffmpeg, no encoder).
    std::string skipReason;
};

// Encodes `count` frames of width × height with codec "av1" or "h264"; H.264
// in the generator's pixel format given (yuv420p or yuv444p).
VideoStreamSet makeVideoStreams(const std::string& codec, int width, int height, int count,
                                const std::string& h264PixelFormat = "yuv420p");

struct PixelError {
    double mean = 0;
    int max = 0;
};

// Compares the region (in rectangle coordinates) of decoded B, G, R, X pixels
// laid in rows of rectangleWidth with the same region of the source.
PixelError compareWithSource(const QByteArray& pixels, int rectangleWidth, const RgbImage& source,
                             const QRect& region);

// True when every pixel of the region is 0 (nothing written there).
bool regionIsBlack(const QByteArray& pixels, int rectangleWidth, const QRect& region);

// Collects the viewer's log lines while alive.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::vector<std::string> lines() const;

private:
    std::filesystem::path path_;
};

}  // namespace lumikon::testing
