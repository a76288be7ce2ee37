// The video rectangles' decoding at 1920 × 1080: one payload per iteration
// through a 32-bit video rectangle, as the client makes, decodes and deletes
// it (decode, conversion to B, G, R, X pixels, the rectangle's image). One
// program per codec, since the first payload decides the codec for the process.
#include <benchmark/benchmark.h>

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "viewer/rfb/QRfbEncodedRectangle.h"
#include "viewer/video/I420Conversion.h"

namespace {

namespace fs = std::filesystem;

constexpr int kBenchWidth = 1920;
constexpr int kBenchHeight = 1080;
constexpr const char* kBenchCodec = LUMIKON_BENCH_CODEC;

// Streams are made once into the build folder (about 20 s) and kept.
fs::path streamFolder() {
    if (const char* folder = std::getenv("LUMIKON_BENCH_VIDEO_DIR")) return folder;
    return fs::current_path() / "video-streams-1080p";
}

std::vector<QByteArray> loadRecords() {
    const fs::path records = streamFolder() / (std::string(kBenchCodec) + ".records");
    if (!fs::exists(records)) {
        const std::string command = "python3 '" LUMIKON_VIDEO_STREAM_SCRIPT "' --out '" +
                                    streamFolder().string() + "' --codec " + kBenchCodec +
                                    " --pattern 1920x1080x60";
        if (std::system(command.c_str()) != 0) return {};
    }
    std::ifstream in(records, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<QByteArray> payloads;
    for (std::size_t pos = 0; pos + 4 <= bytes.size();) {
        const auto* head = reinterpret_cast<const unsigned char*>(bytes.data() + pos);
        const std::size_t length = std::size_t{head[0]} << 24 | std::size_t{head[1]} << 16 |
                                   std::size_t{head[2]} << 8 | head[3];
        payloads.emplace_back(bytes.data() + pos + 4, static_cast<qsizetype>(length));
        pos += 4 + length;
    }
    return payloads;
}

const std::vector<QByteArray>& records() {
    static const std::vector<QByteArray> loaded = loadRecords();
    return loaded;
}

void BM_DecodeAndConvert1080p(benchmark::State& state) {
    const auto& payloads = records();
    if (payloads.empty()) {
        state.SkipWithError("no stream: the generator needs ffmpeg with libaom-av1 and libx264");
        return;
    }
    std::size_t next = 0;  // each run starts on the key frame
    for (auto _ : state) {
        auto rect = lumikon::QRfbEncodedRectangle::create(QRect(0, 0, kBenchWidth, kBenchHeight), 50, 32);
        rect->setFramebufferSize(kBenchWidth, kBenchHeight);
        rect->decode(payloads[next++ % payloads.size()]);
        if (rect->hasError()) {
            state.SkipWithError("a payload failed to decode");
            return;
        }
        benchmark::DoNotOptimize(rect->image().constBits());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(payloads.size()) + " payloads of " + kBenchCodec);
}
BENCHMARK(BM_DecodeAndConvert1080p)->Unit(benchmark::kMillisecond);

// The integer BT.601 conversion alone, on a picture of mid-grey planes.
void BM_ConvertI420ToXrgb1080p(benchmark::State& state) {
    std::vector<std::uint8_t> luma(std::size_t{kBenchWidth} * kBenchHeight, 120);
    std::vector<std::uint8_t> chroma(std::size_t{kBenchWidth / 2} * (kBenchHeight / 2), 110);
    lumikon::I420Picture picture;
    picture.luma = luma.data();
    picture.chromaU = chroma.data();
    picture.chromaV = chroma.data();
    picture.lumaStride = kBenchWidth;
    picture.chromaStride = kBenchWidth / 2;
    picture.width = kBenchWidth;
    picture.height = kBenchHeight;
    const lumikon::VideoFrameDecoder decoder(QRect(0, 0, kBenchWidth, kBenchHeight), 32);
    QByteArray output(decoder.m_calculatedUncompressedBytes, '\0');
    for (auto _ : state) {
        lumikon::convertI420ToXRGB(decoder, picture, output);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ConvertI420ToXrgb1080p)->Unit(benchmark::kMillisecond);

}  // namespace
