// Server pixels into the rectangle's RGB32 image: the one conversion of the
// raw, Ultra and video rectangles.
#include <algorithm>
#include <cstring>

#include "viewer/rfb/QRfbEncodedRectangle.h"

namespace lumikon {

namespace {

constexpr quint32 kOpaqueBlack = 0xFF000000u;

// One channel: its place in the pixel value and how its value becomes 8 bits.
// A channel narrower than 8 bits moves up by the missing bits (5 bits: << 3),
// a wider one keeps its top 8 (10 bits: >> 2), so 8-bit, 5-6-5 and 10-bit
// formats all come out right. A shift outside the 32-bit value reads nothing.
struct ChannelScale {
    int shift = 0;
    quint32 mask = 0;
    int up = 0;
    int down = 0;

    // An absent channel keeps a zero mask and reads as 0.
    ChannelScale(int channelShift, int maximum) {
        if (channelShift < 0 || channelShift > 31 || maximum <= 0) return;
        shift = channelShift;
        mask = static_cast<quint32>(maximum);
        int bits = 0;
        while (bits < 32 && (mask >> bits) != 0) ++bits;
        if (bits < 8) up = 8 - bits;
        if (bits > 8) down = bits - 8;
    }
    quint32 value(quint32 pixel) const {
        return ((((pixel >> shift) & mask) << up) >> down) & 0xFF;
    }
};

struct ConversionScales {
    ChannelScale red;
    ChannelScale green;
    ChannelScale blue;
};

template <int Bytes, bool BigEndian>
quint32 readServerPixel(const uchar* p) {
    if constexpr (Bytes == 1) {
        return p[0];
    } else if constexpr (BigEndian) {
        quint32 v = 0;
        for (int i = 0; i < Bytes; ++i) v = (v << 8) | p[i];
        return v;
    } else {
        quint32 v = 0;
        for (int i = Bytes - 1; i >= 0; --i) v = (v << 8) | p[i];
        return v;
    }
}

template <int Bytes, bool BigEndian>
void convertServerRow(const uchar* src, quint32* dst, qsizetype count, const ConversionScales& scales) {
    // A local copy: the output may alias the caller's scales as far as the
    // compiler knows, which would reload them for every pixel.
    const ConversionScales s = scales;
    for (qsizetype i = 0; i < count; ++i, src += Bytes) {
        const quint32 v = readServerPixel<Bytes, BigEndian>(src);
        dst[i] = kOpaqueBlack | (s.red.value(v) << 16) | (s.green.value(v) << 8) | s.blue.value(v);
    }
}

// The common little-endian 0x00RRGGBB layout, already in the image: only its
// alpha byte is set.
void setOpaque(quint32* pixels, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i) pixels[i] |= kOpaqueBlack;
}

// The common little-endian 0x00RRGGBB layout only gains its alpha byte.
void convertXrgbRow(const uchar* src, quint32* dst, qsizetype count) {
    for (qsizetype i = 0; i < count; ++i) {
        quint32 v;
        std::memcpy(&v, src + i * 4, 4);
        dst[i] = v | kOpaqueBlack;
    }
}

using RowConverter = void (*)(const uchar*, quint32*, qsizetype, const ConversionScales&);

RowConverter rowConverterFor(int bytesPerPixel, bool bigEndian) {
    switch (bytesPerPixel) {
    case 1: return convertServerRow<1, false>;
    case 2: return bigEndian ? convertServerRow<2, true> : convertServerRow<2, false>;
    case 3: return bigEndian ? convertServerRow<3, true> : convertServerRow<3, false>;
    default: return bigEndian ? convertServerRow<4, true> : convertServerRow<4, false>;
    }
}

bool isPlainXrgb(const RfbPixelFormat& f, int bitsPerPixel) {
    return bitsPerPixel == 32 && !f.bigEndian && f.redShift == 16 && f.greenShift == 8 &&
           f.blueShift == 0 && f.redMax == 255 && f.greenMax == 255 && f.blueMax == 255;
}

}  // namespace

void QRfbEncodedRectangle::clearImage() {
    if (QImage* image = preparedImage(); image != nullptr && !image->isNull()) image->fill(kOpaqueBlack);
}

std::span<uchar> QRfbEncodedRectangle::directPixels() {
    if (!isPlainXrgb(format_, currentBitsPerPixel_) || rect_.isEmpty()) return {};
    QImage* image = preparedImage();
    if (image == nullptr || image->bytesPerLine() != static_cast<qsizetype>(rect_.width()) * 4) return {};
    return {image->bits(), static_cast<std::size_t>(image->sizeInBytes())};
}

void QRfbEncodedRectangle::finishDirectPixels(qsizetype length) {
    if (image_.isNull()) return;
    auto* pixels = reinterpret_cast<quint32*>(image_.bits());
    const qsizetype total = image_.sizeInBytes() / 4;
    // A last pixel cut short by the data's end is black, as in convertPixels.
    const qsizetype reached = std::clamp<qsizetype>(length / 4, 0, total);
    setOpaque(pixels, reached);
    std::fill(pixels + reached, pixels + total, kOpaqueBlack);
}

bool QRfbEncodedRectangle::convertPixels(QByteArrayView pixels) {
    if (!fitsFramebuffer()) return false;
    const int w = rect_.width(), h = rect_.height();
    const int bits = currentBitsPerPixel_;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        fail(QStringLiteral("Unsupported bitsPerPixel : %1").arg(bits));
        return false;
    }
    if (w <= 0 || h <= 0) return true;
    QImage* image = preparedImage();
    if (image == nullptr) return false;
    const int bytesPerPixel = bits / 8;
    // A last pixel cut short by the payload's end is dropped, not read past it.
    const qsizetype available = pixels.size() / bytesPerPixel;
    const auto* src = reinterpret_cast<const uchar*>(pixels.data());
    const bool plain = isPlainXrgb(format_, bits);
    const ConversionScales scales{ChannelScale(format_.redShift, format_.redMax),
                                  ChannelScale(format_.greenShift, format_.greenMax),
                                  ChannelScale(format_.blueShift, format_.blueMax)};
    const RowConverter convertRow = rowConverterFor(bytesPerPixel, format_.bigEndian);
    for (int row = 0; row < h; ++row) {
        auto* dst = reinterpret_cast<quint32*>(image->scanLine(row));
        const qsizetype first = static_cast<qsizetype>(row) * w;
        const qsizetype count = std::clamp<qsizetype>(available - first, 0, w);
        if (count > 0 && plain) {
            convertXrgbRow(src + first * bytesPerPixel, dst, count);
        } else if (count > 0) {
            convertRow(src + first * bytesPerPixel, dst, count, scales);
        }
        std::fill(dst + count, dst + w, kOpaqueBlack);
    }
    return true;
}

}  // namespace lumikon
