// The encodings the client reads, one row each: adding a decoder is one row.
#include <array>

#include "viewer/rfb/QRfbEncodedRectangle.h"
#include "viewer/rfb/QRfbRawRectangle.h"
#include "viewer/rfb/QRfbUltraRectangle.h"
#include "viewer/rfb/RfbLimits.h"
#include "viewer/rfb/VideoRectangleFactory.h"

namespace lumikon {

namespace {

// A row ties an encoding number to the function that makes its rectangle and to its size limit, so
// create and payloadBound accept the same encodings.
struct RectangleKind {
    qint32 encoding;
    const char* name;
    std::unique_ptr<QRfbEncodedRectangle> (*make)(const QRect&);
    // The most data a rectangle of this kind may declare.
    quint64 (*payloadBound)(const QRect&, int bitsPerPixel);
};

// A constructor has no address to put in the table, so this wrapper supplies one and converts the
// result to a base pointer.
std::unique_ptr<QRfbEncodedRectangle> makeRawRectangle(const QRect& rect) {
    return std::make_unique<QRfbRawRectangle>(rect);
}

std::unique_ptr<QRfbEncodedRectangle> makeUltraRectangle(const QRect& rect) {
    return std::make_unique<QRfbUltraRectangle>(rect);
}

constexpr std::array<RectangleKind, 3> kRectangleKinds{{
    {0, "raw", makeRawRectangle, rawPayloadBound},
    {9, "Ultra", makeUltraRectangle, ultraPayloadBound},
    {50, "video", createVideoRectangle, videoPayloadBound},
}};

}  // namespace

std::unique_ptr<QRfbEncodedRectangle> QRfbEncodedRectangle::create(const QRect& rect, qint32 encoding,
                                                                    quint8 bitsPerPixel) {
    // Must come before make: the base constructor copies this value, and the Ultra constructor
    // hands it on to its decompressor. It is stored even when no row matches.
    setCurrentBitsPerPixel(bitsPerPixel);
    for (const RectangleKind& kind : kRectangleKinds) {
        if (kind.encoding == encoding) return kind.make(rect);
    }
    return nullptr;
}

std::optional<quint64> QRfbEncodedRectangle::payloadBound(const QRect& rect, qint32 encoding,
                                                          quint8 bitsPerPixel) {
    // Needs no rectangle object and leaves the process-wide depth alone. Raw data for 64 x 64 at
    // 16 bits may take 64 * 64 * 2 = 8192 bytes.
    for (const RectangleKind& kind : kRectangleKinds) {
        if (kind.encoding == encoding) return kind.payloadBound(rect, bitsPerPixel);
    }
    return std::nullopt;
}

}  // namespace lumikon
