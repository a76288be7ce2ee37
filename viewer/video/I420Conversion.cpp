#include "viewer/video/I420Conversion.h"

#include <algorithm>

#include "viewer/video/VideoLog.h"

namespace lumikon {
namespace {

constexpr std::uint8_t kNeutralChroma = 128;

inline std::uint8_t clampToByte(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, 255));
}

// The rounding constant 128 is folded into the three offsets; the divisions
// truncate toward zero as the integer form of BT.601 expects.
inline void writeXrgb(std::uint8_t* out, int y, int u, int v) {
    const int c = 298 * (y - 16);
    out[0] = clampToByte((c + 516 * u - 65920) / 256);
    out[1] = clampToByte((c - 100 * u - 208 * v + 39552) / 256);
    out[2] = clampToByte((c + 409 * v - 52224) / 256);
    out[3] = 0;
}

void convertRow(const std::uint8_t* y, const std::uint8_t* u, const std::uint8_t* v, int columns,
                std::uint8_t* out) {
    if (u == nullptr) {
        for (int c = 0; c < columns; ++c) writeXrgb(out + 4 * c, y[c], kNeutralChroma, kNeutralChroma);
        return;
    }
    for (int c = 0; c < columns; ++c) writeXrgb(out + 4 * c, y[c], u[c / 2], v[c / 2]);
}

}  // namespace

std::uint32_t convertYuvToXrgb(int y, int u, int v) {
    std::uint8_t bytes[4];
    writeXrgb(bytes, y, u, v);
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
    for (int r = 0; r < rows; ++r) {
        const std::int64_t rowOffset = std::int64_t{r} * width * 4;
        // Pixel c fits while rowOffset + 4c + 3 < limit.
        const std::int64_t fitting = std::clamp<std::int64_t>((limit - rowOffset) / 4, 0, columns);
        const std::uint8_t* y = picture.luma + r * picture.lumaStride;
        const std::uint8_t* u = grey ? nullptr : picture.chromaU + (r / 2) * picture.chromaStride;
        const std::uint8_t* v = grey ? nullptr : picture.chromaV + (r / 2) * picture.chromaStride;
        convertRow(y, u, v, static_cast<int>(fitting), out + rowOffset);
        if (fitting < columns) {
            logVideoError(QStringLiteral("Buffer overflow detected"));
            return;
        }
    }
}

}  // namespace lumikon
