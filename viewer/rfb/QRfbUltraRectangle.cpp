#include "viewer/rfb/QRfbUltraRectangle.h"

#include <exception>

#include "viewer/rfb/CompressionType.h"

namespace lumikon {

QRfbUltraRectangle::QRfbUltraRectangle(const QRect& rect) : QRfbEncodedRectangle(rect, 9) {
    const QString& type = compressionType();
    if (type == QLatin1String("LZO")) {
        decompressor_.emplace<UltraLzoDecompressor>(rect, bitsPerPixelInUse());
    } else if (type == QLatin1String("LZ4")) {
        decompressor_.emplace<UltraLz4Decompressor>(rect, bitsPerPixelInUse());
    }
}

QRfbUltraRectangle::~QRfbUltraRectangle() = default;

void QRfbUltraRectangle::decode(QByteArray payload) {
    clearError();
    if (std::holds_alternative<std::monostate>(decompressor_)) {
        // The image memory is not cleared at construction: black, not whatever it held.
        clearImage();
        return;
    }
    // Nothing is held for a rectangle that leaves the framebuffer.
    if (!fitsFramebuffer()) return;
    // Pixels already in the image's layout go straight into it; others pass
    // through the lent buffer and the conversion.
    const std::span<uchar> direct = directPixels();
    if (hasError()) return;
    std::span<uchar> output = direct;
    UltraOutput result;
    try {
        if (direct.empty()) output = decodeBuffer().take(ultraOutputCapacity(rectangle(), bitsPerPixelInUse()));
        result = decompress(payload, output);
    } catch (const std::exception&) {
        result.failed = true;
    }
    if (result.failed) {
        dropImage();
        fail(QStringLiteral("Error while getting raw buffer"));
        return;
    }
    if (!direct.empty()) {
        finishDirectPixels(result.length);
        return;
    }
    try {
        convertPixels(QByteArrayView(output.data(), result.length));
    } catch (const std::exception&) {
        fail(QStringLiteral("Error while decoding rectangle"));
    }
}

UltraOutput QRfbUltraRectangle::decompress(const QByteArray& payload, std::span<uchar> output) const {
    return std::visit(
        [&](const auto& d) -> UltraOutput {
            if constexpr (std::is_same_v<std::decay_t<decltype(d)>, std::monostate>) {
                return {};
            } else {
                return d.decompress(payload, output);
            }
        },
        decompressor_);
}

}  // namespace lumikon
