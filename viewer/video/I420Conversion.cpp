#include "viewer/video/I420Conversion.h"

#include <algorithm>
#include <vector>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "viewer/video/VideoLog.h"

namespace lumikon {
namespace {

constexpr std::uint8_t kNeutralChroma = 128;

inline std::uint8_t clampToByte(int value) {
    return static_cast<std::uint8_t>(std::min(std::max(value, 0), 255));
}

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

#if defined(__x86_64__) && defined(__GNUC__)
#define LUMIKON_I420_VECTORS 1
// The same arithmetic in 16-bit lanes. Each product is split into a multiple
// of 256, which passes the shift whole, and a remainder whose sum with a
// positive offset stays below 65536:
//   R = Y + V - 223 + ((42Y + 153V + 96) >> 8)
//   G = Y - U - V + 135 + ((42Y + 156U + 48V + 224) >> 8)
//   B = Y + 2U - 277 + ((42Y + 4U + 224) >> 8)
// These are the integer formulas above exactly; the lanes wrap as unsigned
// but hold the signed result, which the signed pack clamps to 0..255.
using Lanes8 = std::uint16_t __attribute__((vector_size(16)));
using Lanes16 = std::uint16_t __attribute__((vector_size(32)));

template <typename Lanes>
struct XrgbLanes {
    Lanes blue, green, red;
};

// Takes references: 32-byte vectors passed by value would depend on whether
// the caller was built for AVX.
template <typename Lanes>
[[gnu::always_inline]] inline XrgbLanes<Lanes> convertLanes(const Lanes& y, const Lanes& u, const Lanes& v) {
    const Lanes luma = y * 42;
    return {
        .blue = y + u + u - 277 + ((luma + u * 4 + 224) >> 8),
        .green = y - u - v + 135 + ((luma + u * 156 + v * 48 + 224) >> 8),
        .red = y + v - 223 + ((luma + v * 153 + 96) >> 8),
    };
}

// Sixteen pixels from their blue, green and red bytes, as B, G, R, 0.
[[gnu::always_inline]] inline void storeSixteen(__m128i blue, __m128i green, __m128i red, std::uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i blueGreenLow = _mm_unpacklo_epi8(blue, green);
    const __m128i blueGreenHigh = _mm_unpackhi_epi8(blue, green);
    const __m128i redZeroLow = _mm_unpacklo_epi8(red, zero);
    const __m128i redZeroHigh = _mm_unpackhi_epi8(red, zero);
    auto* pixels = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(pixels + 0, _mm_unpacklo_epi16(blueGreenLow, redZeroLow));
    _mm_storeu_si128(pixels + 1, _mm_unpackhi_epi16(blueGreenLow, redZeroLow));
    _mm_storeu_si128(pixels + 2, _mm_unpacklo_epi16(blueGreenHigh, redZeroHigh));
    _mm_storeu_si128(pixels + 3, _mm_unpackhi_epi16(blueGreenHigh, redZeroHigh));
}

// Sixteen pixels: sixteen luma samples, eight of each chroma plane.
[[gnu::always_inline]] inline void convertSixteen(const std::uint8_t* y, const std::uint8_t* u,
                                                  const std::uint8_t* v, std::uint8_t* out) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i luma = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y));
    const __m128i halfU = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(u));
    const __m128i halfV = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v));
    // Each chroma sample doubled: one per pixel.
    const __m128i fullU = _mm_unpacklo_epi8(halfU, halfU);
    const __m128i fullV = _mm_unpacklo_epi8(halfV, halfV);
    const auto low = convertLanes((Lanes8)_mm_unpacklo_epi8(luma, zero), (Lanes8)_mm_unpacklo_epi8(fullU, zero),
                                  (Lanes8)_mm_unpacklo_epi8(fullV, zero));
    const auto high = convertLanes((Lanes8)_mm_unpackhi_epi8(luma, zero), (Lanes8)_mm_unpackhi_epi8(fullU, zero),
                                   (Lanes8)_mm_unpackhi_epi8(fullV, zero));
    const __m128i blue = _mm_packus_epi16((__m128i)low.blue, (__m128i)high.blue);
    const __m128i green = _mm_packus_epi16((__m128i)low.green, (__m128i)high.green);
    const __m128i red = _mm_packus_epi16((__m128i)low.red, (__m128i)high.red);
    storeSixteen(blue, green, red, out);
}

// Thirty-two pixels. AVX2 unpacks within each 128-bit half, so the chroma is
// doubled per half (pixels 0-15 low, 16-31 high) as the luma unpacks; the
// packs put the bytes back in order, and each half is stored as sixteen.
__attribute__((target("avx2"))) inline void convertThirtyTwo(const std::uint8_t* y, const std::uint8_t* u,
                                                            const std::uint8_t* v, std::uint8_t* out) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i luma = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(y));
    const __m128i halfU = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
    const __m128i halfV = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
    const __m256i fullU = _mm256_set_m128i(_mm_unpackhi_epi8(halfU, halfU), _mm_unpacklo_epi8(halfU, halfU));
    const __m256i fullV = _mm256_set_m128i(_mm_unpackhi_epi8(halfV, halfV), _mm_unpacklo_epi8(halfV, halfV));
    const auto low = convertLanes((Lanes16)_mm256_unpacklo_epi8(luma, zero),
                                  (Lanes16)_mm256_unpacklo_epi8(fullU, zero),
                                  (Lanes16)_mm256_unpacklo_epi8(fullV, zero));
    const auto high = convertLanes((Lanes16)_mm256_unpackhi_epi8(luma, zero),
                                   (Lanes16)_mm256_unpackhi_epi8(fullU, zero),
                                   (Lanes16)_mm256_unpackhi_epi8(fullV, zero));
    const __m256i blue = _mm256_packus_epi16((__m256i)low.blue, (__m256i)high.blue);
    const __m256i green = _mm256_packus_epi16((__m256i)low.green, (__m256i)high.green);
    const __m256i red = _mm256_packus_epi16((__m256i)low.red, (__m256i)high.red);
    storeSixteen(_mm256_castsi256_si128(blue), _mm256_castsi256_si128(green), _mm256_castsi256_si128(red), out);
    storeSixteen(_mm256_extracti128_si256(blue, 1), _mm256_extracti128_si256(green, 1),
                 _mm256_extracti128_si256(red, 1), out + 64);
}
#endif

void convertTail(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int from, int columns,
                 std::uint8_t* out) {
    for (int c = from; c < columns; ++c) writeXrgb(out + 4 * c, y[c], chromaTerms(u[c / 2], v[c / 2]));
}

using RowConverter = void (*)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, int, std::uint8_t*);

void convertRow(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int columns,
                std::uint8_t* out) {
    int c = 0;
#if defined(LUMIKON_I420_VECTORS)
    for (; c + 16 <= columns; c += 16) convertSixteen(y + c, u + c / 2, v + c / 2, out + 4 * c);
#endif
    convertTail(y, u, v, c, columns, out);
}

#if defined(LUMIKON_I420_VECTORS)
__attribute__((target("avx2"))) void convertRowAvx2(const std::uint8_t* y, const std::uint8_t* u,
                                                    const std::uint8_t* v, int columns, std::uint8_t* out) {
    int c = 0;
    for (; c + 32 <= columns; c += 32) convertThirtyTwo(y + c, u + c / 2, v + c / 2, out + 4 * c);
    for (; c + 16 <= columns; c += 16) convertSixteen(y + c, u + c / 2, v + c / 2, out + 4 * c);
    convertTail(y, u, v, c, columns, out);
}
#endif

RowConverter bestRowConverter() {
#if defined(LUMIKON_I420_VECTORS)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return convertRowAvx2;
#endif
    return convertRow;
}

// Chosen once: the AVX2 rows where the processor has them.
RowConverter& activeRowConverter() {
    static RowConverter converter = bestRowConverter();
    return converter;
}

// The chroma rows of a picture: its own planes, or one row of neutral samples
// for a monochrome picture.
class ChromaRows {
public:
    ChromaRows(const I420Picture& picture, int columns) : picture_(picture) {
        if (grey()) neutral_.assign(static_cast<std::size_t>(columns / 2 + 1), kNeutralChroma);
    }
    const std::uint8_t* u(int row) const { return grey() ? neutral_.data() : picture_.chromaU + offset(row); }
    const std::uint8_t* v(int row) const { return grey() ? neutral_.data() : picture_.chromaV + offset(row); }

private:
    bool grey() const { return picture_.chromaU == nullptr || picture_.chromaV == nullptr; }
    std::ptrdiff_t offset(int row) const { return (row / 2) * picture_.chromaStride; }

    const I420Picture& picture_;
    std::vector<std::uint8_t> neutral_;
};

}  // namespace

std::uint32_t convertYuvToXrgb(int y, int u, int v) {
    std::uint8_t bytes[4];
    writeXrgb(bytes, y, chromaTerms(u, v));
    return std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[1]} << 8 | bytes[0];
}

void convertI420Area(const I420Picture& picture, int columns, int rows, std::uint8_t* out,
                     std::ptrdiff_t outStride) {
    if (columns <= 0 || rows <= 0) return;
    const RowConverter convert = activeRowConverter();
    const ChromaRows chroma(picture, columns);
    for (int r = 0; r < rows; ++r) {
        convert(picture.luma + r * picture.lumaStride, chroma.u(r), chroma.v(r), columns,
                   out + r * outStride);
    }
}

void useBaselineI420RowsForTesting(bool baseline) {
    activeRowConverter() = baseline ? convertRow : bestRowConverter();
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
    const std::int64_t rowBytes = std::int64_t{width} * 4;
    // Pixel c of row r fits while r * rowBytes + 4c + 3 < limit: whole rows
    // first, then what fits of the next one.
    const std::int64_t wholeRows = std::min<std::int64_t>(rows, limit / rowBytes);
    convertI420Area(picture, columns, static_cast<int>(wholeRows), out, rowBytes);
    if (wholeRows == rows) return;
    const std::int64_t partRows = rowBytes * wholeRows;
    const auto fitting = static_cast<int>(std::min<std::int64_t>((limit - partRows) / 4, columns));
    I420Picture rest = picture;
    rest.luma += wholeRows * picture.lumaStride;
    if (rest.chromaU != nullptr && rest.chromaV != nullptr) {
        // wholeRows may be odd: the chroma row is that of the picture's row.
        rest.chromaU += (wholeRows / 2) * picture.chromaStride;
        rest.chromaV += (wholeRows / 2) * picture.chromaStride;
    }
    convertI420Area(rest, fitting, 1, out + partRows, rowBytes);
    // A row cut short, or a row after it that gets nothing.
    if (fitting < columns || wholeRows + 1 < rows) logVideoError(QStringLiteral("Buffer overflow detected"));
}

}  // namespace lumikon
