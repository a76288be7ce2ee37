// Any bytes as the payload of a raw or Ultra (LZ4, LZO1X) rectangle. The
// first four bytes pick the decoder, the pixel format, the rectangle and its
// place in the framebuffer; the rest is the payload. One decode buffer serves
// every input, as the client's serves every rectangle, so sizes change under it.
#include <QByteArray>

#include <array>
#include <cstddef>
#include <cstdint>

#include "viewer/rfb/CompressionType.h"
#include "viewer/rfb/DecodeBuffer.h"
#include "viewer/rfb/QRfbEncodedRectangle.h"

namespace {

lumikon::RfbPixelFormat fuzzRectangleFormat(std::uint8_t pick) {
    struct Row {
        int bpp, rmax, gmax, bmax, rs, gs, bs;
    };
    static constexpr std::array<Row, 8> kRows{{{32, 255, 255, 255, 16, 8, 0},
                                               {32, 1023, 1023, 1023, 20, 10, 0},
                                               {24, 255, 255, 255, 0, 8, 16},
                                               {16, 31, 63, 31, 11, 5, 0},
                                               {16, 31, 31, 31, 10, 5, 0},
                                               {8, 7, 7, 3, 0, 3, 6},
                                               {32, 65535, 0, 255, -7, 40, 31},
                                               {12, 15, 15, 15, 8, 4, 0}}};
    const Row& row = kRows[pick % kRows.size()];
    lumikon::RfbPixelFormat f;
    f.bitsPerPixel = static_cast<quint8>(row.bpp);
    f.depth = static_cast<quint8>(row.bpp);
    f.bigEndian = (pick & 0x80) != 0;
    f.trueColour = true;
    f.redMax = row.rmax;
    f.greenMax = row.gmax;
    f.blueMax = row.bmax;
    f.redShift = row.rs;
    f.greenShift = row.gs;
    f.blueShift = row.bs;
    return f;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    static const char* const kCompressions[] = {"LZ4", "LZO", "LZ0"};
    const int kind = data[0] % 4;  // raw, Ultra LZ4, Ultra LZO, Ultra without a decompressor
    lumikon::compressionType() = QString::fromLatin1(kind == 0 ? "LZ0" : kCompressions[kind - 1]);
    const lumikon::RfbPixelFormat format = fuzzRectangleFormat(data[1]);
    const QRect rect(data[3] & 0x7, data[3] >> 5, 1 + data[2] % 64, 1 + data[2] / 64 * 16 + data[3] % 16);
    auto r = lumikon::QRfbEncodedRectangle::create(rect, kind == 0 ? 0 : 9, format.bitsPerPixel);
    r->setPixelFormat(format);
    r->setFramebufferSize(72, 80 - (data[0] >> 7) * 40);
    static lumikon::DecodeBuffer buffer;
    r->setDecodeBuffer(&buffer);
    r->decode(QByteArray(reinterpret_cast<const char*>(data + 4), static_cast<qsizetype>(size - 4)));
    if (!r->hasError() && !r->image().isNull() && r->image().size() != rect.size()) __builtin_trap();
    return 0;
}
