/*
 * Passes the payload unchanged to convertPixels, whose failures stay readable through hasError and
 * errorText.
 */
#include "viewer/rfb/QRfbRawRectangle.h"

namespace lumikon {

QRfbRawRectangle::QRfbRawRectangle(const QRect& rect) : QRfbEncodedRectangle(rect, 0) {}

void QRfbRawRectangle::decode(QByteArray payload) {
    clearError();
    convertPixels(payload);
}

}  // namespace lumikon
