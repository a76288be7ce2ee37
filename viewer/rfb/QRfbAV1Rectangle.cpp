#include "viewer/rfb/QRfbAV1Rectangle.h"

#include <algorithm>
#include <cstring>
#include <exception>

#include "viewer/video/Av1Decoder.h"

namespace lumikon {

QRfbAV1Rectangle::QRfbAV1Rectangle(const QRect& rect)
    : QRfbEncodedRectangle(rect, 50), decoder_(rect, bitsPerPixelInUse()) {}

void QRfbAV1Rectangle::decode(QByteArray payload) {
    clearError();
    QByteArray output;
    qint64 outputLength = 0;
    QString errorText;
    try {
        if (decodeAV1(decoder_, output, payload, outputLength, errorText)) {
            // The decoder has logged why; the client adds its own line.
            failLogged(errorText);
            return;
        }
    } catch (const std::exception&) {
        fail(QStringLiteral("Error while getting raw buffer"));
        return;
    }
    try {
        const qsizetype length = static_cast<qsizetype>(std::min<qint64>(outputLength, output.size()));
        if (bitsPerPixelInUse() != 32) {
            convertPixels(QByteArrayView(output.constData(), length));
            return;
        }
        // The decoded rows are the image's rows (width x 4 bytes): the image
        // shows the decoder's buffer itself when it holds the whole rectangle.
        const qint64 imageBytes = qint64{rectangle().width()} * rectangle().height() * 4;
        if (length >= imageBytes) {
            adoptPixels(output);
            return;
        }
        QImage* image = preparedImage();
        if (image == nullptr) return;
        std::memcpy(image->bits(), output.constData(),
                    static_cast<std::size_t>(std::min<qint64>(length, image->sizeInBytes())));
    } catch (const std::exception&) {
        fail(QStringLiteral("Error while decoding rectangle"));
    }
}

}  // namespace lumikon
