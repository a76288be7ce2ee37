#include "viewer/video/I420Conversion.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "viewer/video/VideoLog.h"

namespace lumikon {
namespace {

constexpr std::uint8_t kNeutralChroma = 128;

inline std::uint8_t clampToByte(int value) {
    return static_cast<std::uint8_t>(std::min(std::max(value, 0), 255));
}

inline int clampToLevel(int value) { return std::min(std::max(value, 0), 255); }

// The rounding constant 128 is folded into the three offsets. The divisions
// by 256 truncate toward zero; an arithmetic shift differs from that only
// below zero, where both clamp to 0, so the shift gives the same bytes.
struct ChromaTerms {
    int red, green, blue;
};

inline ChromaTerms chromaTerms(int u, int v) {
    return {409 * v - 52224, -100 * u - 208 * v + 39552, 516 * u - 65920};
}

inline void writeXrgb(std::uint8_t* out, int y, const ChromaTerms& chroma) {
    const int c = 298 * (y - 16);
    out[0] = clampToByte((c + chroma.blue) >> 8);
    out[1] = clampToByte((c + chroma.green) >> 8);
    out[2] = clampToByte((c + chroma.red) >> 8);
    out[3] = 0;
}

// Scratch rows of one picture: chroma widened to one sample per pixel and
// the packed pixels, so the per-pixel loop is plain enough to vectorise.
struct I420RowScratch {
    explicit I420RowScratch(int columns) : u(columns), v(columns), pixels(columns) {}
    std::vector<std::uint8_t> u, v;
    std::vector<std::uint32_t> pixels;
};

void widenChroma(const std::uint8_t* half, int columns, std::uint8_t* full) {
    for (int c = 0; c < columns; ++c) full[c] = half[c / 2];
}

// The per-pixel loop needs 32-bit multiplies and minima that SSE2 lacks: with
// GCC on x86-64 an AVX2 copy is made as well and chosen at start-up where the
// processor has it.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define LUMIKON_I420_TARGETS __attribute__((target_clones("avx2", "default")))
#else
#define LUMIKON_I420_TARGETS
#endif

LUMIKON_I420_TARGETS
void convertRow(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int columns,
                I420RowScratch& scratch, std::uint8_t* out) {
    if (u == nullptr) {
        std::fill_n(scratch.u.begin(), columns, kNeutralChroma);
        std::fill_n(scratch.v.begin(), columns, kNeutralChroma);
    } else {
        widenChroma(u, columns, scratch.u.data());
        widenChroma(v, columns, scratch.v.data());
    }
    const std::uint8_t* fullU = scratch.u.data();
    const std::uint8_t* fullV = scratch.v.data();
    std::uint32_t* pixels = scratch.pixels.data();
    for (int c = 0; c < columns; ++c) {
        const int luma = 298 * (int{y[c]} - 16);
        const int blue = clampToLevel((luma + 516 * fullU[c] - 65920) >> 8);
        const int green = clampToLevel((luma - 100 * fullU[c] - 208 * fullV[c] + 39552) >> 8);
        const int red = clampToLevel((luma + 409 * fullV[c] - 52224) >> 8);
        pixels[c] = static_cast<std::uint32_t>(red << 16 | green << 8 | blue);
    }
    // Little-endian: 0x00RRGGBB is stored as B, G, R, 0.
    std::memcpy(out, pixels, static_cast<std::size_t>(columns) * 4);
}

}  // namespace

std::uint32_t convertYuvToXrgb(int y, int u, int v) {
    std::uint8_t bytes[4];
    writeXrgb(bytes, y, chromaTerms(u, v));
    return std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[0];
}

void convertI420ToXRGB(const VideoFrameDecoder& decoder, const I420Picture& picture,
                       QByteArray& output) {
    const int width = decoder.rectangle.width();
    const int rows = std::min(decoder.rectangle.height(), picture.height);
    const int columns = std::min(width, picture.width);
    if (rows <= 0 || columns <= 0) return;
    // Whatever the record says, never past the buffer the caller made.
    const std::int64_t limit =
        std::min<std::int64_t>(decoder.m_calculatedUncompressedBytes, output.size());
    auto* out = reinterpret_cast<std::uint8_t*>(output.data());
    const bool grey = picture.chromaU == nullptr || picture.chromaV == nullptr;
    I420RowScratch scratch(columns);
    for (int r = 0; r < rows; ++r) {
        const std::int64_t rowOffset = std::int64_t{r} * width * 4;
        // Pixel c fits while rowOffset + 4c + 3 < limit.
        const std::int64_t fitting = std::clamp<std::int64_t>((limit - rowOffset) / 4, 0, columns);
        const std::uint8_t* y = picture.luma + r * picture.lumaStride;
        const std::uint8_t* u = grey ? nullptr : picture.chromaU + (r / 2) * picture.chromaStride;
        const std::uint8_t* v = grey ? nullptr : picture.chromaV + (r / 2) * picture.chromaStride;
        convertRow(y, u, v, static_cast<int>(fitting), scratch, out + rowOffset);
        if (fitting < columns) {
            logVideoError(QStringLiteral("Buffer overflow detected"));
            return;
        }
    }
}

}  // namespace lumikon
