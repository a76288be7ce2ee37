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
    UltraOutput output;
    try {
        output = std::visit(
            [&payload](const auto& d) -> UltraOutput {
                if constexpr (std::is_same_v<std::decay_t<decltype(d)>, std::monostate>) {
                    return {};
                } else {
                    return d.decompress(payload);
                }
            },
            decompressor_);
    } catch (const std::exception&) {
        output.failed = true;
    }
    if (output.failed) {
        fail(QStringLiteral("Error while getting raw buffer"));
        return;
    }
    try {
        convertPixels(QByteArrayView(output.pixels.constData(), output.length));
    } catch (const std::exception&) {
        fail(QStringLiteral("Error while decoding rectangle"));
    }
}

}  // namespace lumikon
