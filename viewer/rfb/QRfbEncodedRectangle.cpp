/*
 * Holds the state that decoders build on: the rectangle's place, the framebuffer size, the image
 * and the error. A decoder gets its image through preparedImage or adoptPixels, which both check
 * the bounds first, so a rectangle that fails the check gets no image memory here. Failures are
 * recorded in the object through fail or failLogged, and draw paints whatever image is held at
 * that point.
 */
#include "viewer/rfb/QRfbEncodedRectangle.h"

#include <QPainter>

#include "viewer/rfb/RfbLimits.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {
int gCurrentBitsPerPixel = 0;
}  // namespace

int currentBitsPerPixel() { return gCurrentBitsPerPixel; }
void setCurrentBitsPerPixel(int bitsPerPixel) { gCurrentBitsPerPixel = bitsPerPixel; }

// Copies the process-wide depth at this moment; a later setCurrentBitsPerPixel does not reach this
// rectangle.
QRfbEncodedRectangle::QRfbEncodedRectangle(const QRect& rect, qint32 encoding, QObject* parent)
    : QObject(parent),
      rect_(rect),
      encoding_(encoding),
      currentBitsPerPixel_(gCurrentBitsPerPixel) {}

QRfbEncodedRectangle::~QRfbEncodedRectangle() = default;

void QRfbEncodedRectangle::setFramebufferSize(quint16 width, quint16 height) {
    framebufferWidth_ = width;
    framebufferHeight_ = height;
}

void QRfbEncodedRectangle::draw(QPaintDevice* target) const {
    QPainter painter(target);
    if (!image_.isNull()) painter.drawImage(rect_.topLeft(), image_);
    painter.end();
}

// Both sizes start at 0, so a non-empty rectangle at (0, 0) is refused until setFramebufferSize
// has run.
bool QRfbEncodedRectangle::fitsFramebuffer() {
    if (rectangleInFramebuffer(rect_, framebufferWidth_, framebufferHeight_)) return true;
    fail(rectangleOutOfBoundsText(rect_));
    return false;
}

QImage* QRfbEncodedRectangle::preparedImage() {
    if (!fitsFramebuffer()) return nullptr;
    // An empty rectangle passes with a null image and no error. A new image's pixels are
    // uninitialised.
    if (image_.isNull() && !rect_.isEmpty()) image_ = QImage(rect_.size(), QImage::Format_RGB32);
    if (image_.isNull() && !rect_.isEmpty()) {
        fail(QStringLiteral("Error occured while preparing image buffer to draw"));
        return nullptr;
    }
    return &image_;
}

bool QRfbEncodedRectangle::adoptPixels(const QByteArray& pixels) {
    if (!fitsFramebuffer()) return false;
    if (rect_.isEmpty()) return true;
    // This heap copy shares the bytes by reference count, which keeps them alive for the image.
    auto owner = std::make_unique<QByteArray>(pixels);
    const auto release = [](void* buffer) { delete static_cast<QByteArray*>(buffer); };
    image_ = QImage(reinterpret_cast<const uchar*>(owner->constData()), rect_.width(), rect_.height(),
                    qsizetype{rect_.width()} * 4, QImage::Format_RGB32, release, owner.get());
    // The owner still holds the copy here, so this failure path frees it.
    if (image_.isNull()) {
        fail(QStringLiteral("Error occured while preparing image buffer to draw"));
        return false;
    }
    owner.release();  // the image's clean-up deletes it
    return true;
}

void QRfbEncodedRectangle::fail(const QString& text) {
    failLogged(text);
    rfbLogError(text);
}

void QRfbEncodedRectangle::failLogged(const QString& text) {
    error_ = 1;
    errorText_ = text;
}

}  // namespace lumikon
