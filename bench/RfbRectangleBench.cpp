// Decoding of full-screen raw and Ultra rectangles (1920 x 1080) into the
// rectangle's image, as the client does for each rectangle: create, set the
// format, lend the decode buffer, decode. The reference rows time each
// decompressor alone.
#include <benchmark/benchmark.h>

#include <QByteArray>
#include <vector>

#include "tests/unit/viewer/rfb/UltraCompression.h"
#include "viewer/rfb/CompressionType.h"
#include "viewer/rfb/DecodeBuffer.h"
#include "viewer/rfb/QRfbEncodedRectangle.h"

namespace {

// Both sizes set the pixel count behind the rows: 1920 x 1080 is 2,073,600 pixels, so 8,294,400
// bytes at 4 bytes per pixel and 4,147,200 at 2.
constexpr int kBenchWidth = 1920;
constexpr int kBenchHeight = 1080;

// Every depth but 16 takes the 8-bit-per-channel branch. For 16 the red mask is 31 << 11 = 0xF800
// and the green mask 63 << 5 = 0x07E0.
lumikon::RfbPixelFormat benchFormat(int bpp) {
    lumikon::RfbPixelFormat f;
    f.bitsPerPixel = static_cast<quint8>(bpp);
    f.trueColour = true;
    if (bpp == 16) {
        f.depth = 16;
        f.redMax = 31;
        f.greenMax = 63;
        f.blueMax = 31;
        f.redShift = 11;
        f.greenShift = 5;
    } else {
        f.depth = 24;
        f.redMax = f.greenMax = f.blueMax = 255;
        f.redShift = 16;
        f.greenShift = 8;
    }
    return f;
}

// A desktop-like screen: flat panels, gradients in title bars, and rows of
// small varied "glyph" pixels, so the compressors see typical data.
QByteArray benchScreen(int bytesPerPixel) {
    QByteArray out;
    out.reserve(static_cast<qsizetype>(kBenchWidth) * kBenchHeight * bytesPerPixel);
    // The fixed seed makes each call produce the same pixels, so the codecs are compared on equal
    // data.
    unsigned seed = 12345;
    for (int y = 0; y < kBenchHeight; ++y) {
        for (int x = 0; x < kBenchWidth; ++x) {
            quint32 rgb = 0x2E3440;
            // The colour steps once every 8 pixels. From x = 672 the sum carries out of the blue
            // byte (0xAC + 84 = 0x100) into green.
            if (y % 200 < 24) rgb = static_cast<quint32>(0x5E81AC + (x >> 3));
            if (y % 200 > 40 && y % 200 < 180 && x % 640 > 20 && x % 640 < 620) {
                rgb = 0xECEFF4;
                if ((y % 20) < 12 && (x % 9) < 6) {
                    seed = seed * 1103515245 + 12345;
                    // Bit 16 decides, because the lowest bit of this generator merely alternates
                    // and would draw a regular pattern.
                    if ((seed >> 16) & 1) rgb = 0x3B4252;
                }
            }
            // Bytes go out lowest first. With 2 bytes per pixel only the low 16 bits survive, with
            // no conversion to 5-6-5: 0x2E3440 becomes 40 34.
            for (int b = 0; b < bytesPerPixel; ++b) out.append(static_cast<char>((rgb >> (8 * b)) & 0xFF));
        }
    }
    return out;
}

// The payload is built by the caller, so its cost stays outside the timed loop. The buffer is
// declared before the loop: it outlives each rectangle that borrows it and is shared by all
// iterations.
void decodeOne(benchmark::State& state, qint32 encoding, int bpp, const QByteArray& payload) {
    const QRect rect(0, 0, kBenchWidth, kBenchHeight);
    lumikon::DecodeBuffer buffer;
    for (auto _ : state) {
        auto r = lumikon::QRfbEncodedRectangle::create(rect, encoding, static_cast<quint8>(bpp));
        r->setPixelFormat(benchFormat(bpp));
        r->setFramebufferSize(kBenchWidth, kBenchHeight);
        r->setDecodeBuffer(&buffer);
        r->decode(payload);
        if (r->hasError()) state.SkipWithError("decode failed");
        // constBits reads without detaching, so no deep copy of a shared image enters the timing.
        benchmark::DoNotOptimize(r->image().constBits());
    }
    state.SetItemsProcessed(state.iterations() * kBenchWidth * kBenchHeight);
}

// The bytes per pixel given to benchScreen must equal bpp / 8, since a raw payload is the pixels
// themselves.
void BM_RawXrgb32(benchmark::State& state) { decodeOne(state, 0, 32, benchScreen(4)); }
void BM_Raw565(benchmark::State& state) { decodeOne(state, 0, 16, benchScreen(2)); }

void BM_UltraLz4Xrgb32(benchmark::State& state) {
    // Both Ultra rows pass encoding 9, so this shared setting is what tells the codecs apart. It
    // persists after the row ends, hence each row sets its own before decoding.
    lumikon::compressionType() = QStringLiteral("LZ4");
    const QByteArray payload = lumikon::test::lz4Compress(benchScreen(4));
    state.counters["payload_bytes"] = static_cast<double>(payload.size());
    decodeOne(state, 9, 32, payload);
}

void BM_UltraLzoXrgb32(benchmark::State& state) {
    lumikon::compressionType() = QStringLiteral("LZO");
    const QByteArray payload = lumikon::test::lzoCompress(benchScreen(4));
    state.counters["payload_bytes"] = static_cast<double>(payload.size());
    decodeOne(state, 9, 32, payload);
}

// Reference: LZ4 alone into a preallocated buffer, no conversion.
void BM_Lz4DecompressOnly(benchmark::State& state) {
    const QByteArray raw = benchScreen(4);
    const QByteArray payload = lumikon::test::lz4Compress(raw);
    QByteArray out(raw.size(), '\0');
    for (auto _ : state) {
        benchmark::DoNotOptimize(LZ4_decompress_safe(payload.constData(), out.data(), static_cast<int>(payload.size()),
                                                     static_cast<int>(out.size())));
    }
    state.SetItemsProcessed(state.iterations() * kBenchWidth * kBenchHeight);
}

// Reference: LZO1X alone into a preallocated buffer, no conversion.
void BM_LzoDecompressOnly(benchmark::State& state) {
    const QByteArray raw = benchScreen(4);
    const QByteArray payload = lumikon::test::lzoCompress(raw);
    QByteArray out(raw.size(), '\0');
    for (auto _ : state) {
        // The length is in-out: capacity on entry, bytes written on return. It is therefore set
        // again for each iteration.
        lzo_uint produced = static_cast<lzo_uint>(out.size());
        benchmark::DoNotOptimize(lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(payload.constData()),
                                                       static_cast<lzo_uint>(payload.size()),
                                                       reinterpret_cast<unsigned char*>(out.data()), &produced,
                                                       nullptr));
    }
    state.SetItemsProcessed(state.iterations() * kBenchWidth * kBenchHeight);
}

}  // namespace

BENCHMARK(BM_RawXrgb32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Raw565)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UltraLz4Xrgb32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UltraLzoXrgb32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lz4DecompressOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LzoDecompressOnly)->Unit(benchmark::kMillisecond);
