// Encoding 0: the rectangle's pixels as the server packs them, row by row.
#pragma once

#include "viewer/rfb/QRfbEncodedRectangle.h"

namespace lumikon {

class QRfbRawRectangle : public QRfbEncodedRectangle {
    Q_OBJECT
public:
    explicit QRfbRawRectangle(const QRect& rect);
    void decode(QByteArray payload) override;
};

}  // namespace lumikon
