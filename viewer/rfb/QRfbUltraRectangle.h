// Encoding 9 ("Ultra"): the raw pixel block compressed with the method the
// server named in its desktop name (the process-wide compression type).
#pragma once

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
    std::variant<std::monostate, UltraLzoDecompressor, UltraLz4Decompressor> decompressor_;
};

}  // namespace lumikon
