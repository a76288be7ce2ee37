// Encoding 9 ("Ultra"): the raw pixel block compressed with the method the
// server named in its desktop name (the process-wide compression type). Pixels
// in the image's own layout are decompressed straight into the image; others
// into the lent decode buffer and then converted.
#pragma once

#include <span>
#include <variant>

#include "viewer/rfb/QRfbEncodedRectangle.h"
#include "viewer/rfb/UltraDecompressors.h"

namespace lumikon {

class QRfbUltraRectangle : public QRfbEncodedRectangle {
    Q_OBJECT
public:
    // Chooses the decompressor from the compression type in force now: "LZO"
    // or "LZ4" (exact case); any other type leaves the rectangle without one.
    explicit QRfbUltraRectangle(const QRect& rect);
    ~QRfbUltraRectangle() override;

    // Without a decompressor the rectangle decodes nothing, reports no error
    // and draws black.
    void decode(QByteArray payload) override;

private:
    UltraOutput decompress(const QByteArray& payload, std::span<uchar> output) const;

    std::variant<std::monostate, UltraLzoDecompressor, UltraLz4Decompressor> decompressor_;
};

}  // namespace lumikon
