// One rectangle of a FramebufferUpdate: made by the client for the header's
// encoding, given the pixel format and the framebuffer size, decoded once into
// an image of the rectangle's size, drawn into the viewer's framebuffer image
// and deleted. Everything runs on the client's thread, one rectangle at a time.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <memory>
#include <optional>
#include <span>

#include "viewer/rfb/DecodeBuffer.h"
#include "viewer/rfb/PixelFormat.h"

class QPaintDevice;

namespace lumikon {

class QRfbEncodedRectangle : public QObject {
    Q_OBJECT
public:
    QRfbEncodedRectangle(const QRect& rect, qint32 encoding, QObject* parent = nullptr);
    ~QRfbEncodedRectangle() override;

    // The rectangle for `encoding` (0 raw, 9 Ultra, 50 video), owned by the
    // caller; none for an encoding that no decoder of this build reads. Stores
    // `bitsPerPixel` as the process's currentBitsPerPixel first.
    static std::unique_ptr<QRfbEncodedRectangle> create(const QRect& rect, qint32 encoding,
                                                        quint8 bitsPerPixel);
    // The most data a rectangle of `encoding` covering `rect` may declare, so
    // the client can refuse a longer one before buffering it; none for an
    // encoding that no decoder of this build reads (its data is dropped).
    static std::optional<quint64> payloadBound(const QRect& rect, qint32 encoding, quint8 bitsPerPixel);

    // Written by the client after creation, before decode.
    void setPixelFormat(const RfbPixelFormat& format) { format_ = format; }
    void setFramebufferSize(quint16 width, quint16 height);
    // Lends the memory a decoder may use before converting pixels; the lender
    // keeps it alive until decode returns. Without one a decoder uses its own.
    void setDecodeBuffer(DecodeBuffer* buffer) { decodeBuffer_ = buffer; }

    // Turns the payload into the image. The outcome is hasError/errorText; a
    // failed rectangle must not be drawn.
    virtual void decode(QByteArray payload) = 0;

    bool hasError() const { return error_ != 0; }
    const QString& errorText() const { return errorText_; }

    // Paints the image at the rectangle's place on `target` (the viewer's
    // framebuffer image); a rectangle never decoded has no image and paints
    // nothing. The painter is ended before return.
    void draw(QPaintDevice* target) const;

    const QRect& rectangle() const { return rect_; }
    qint32 encoding() const { return encoding_; }
    const QImage& image() const { return image_; }

protected:
    // Converts server pixels (row order, rectangle width per row) into the
    // image; pixels the payload does not reach come out black. False with the
    // error set when the rectangle leaves the framebuffer, the depth is not
    // 8/16/24/32 or the image could not be allocated.
    bool convertPixels(QByteArrayView pixels);
    // Paints the whole image opaque black (when the rectangle fits).
    void clearImage();
    // The image's memory, for a decoder to write server pixels into directly,
    // when they are already laid out as the image's (32 bits a pixel,
    // 0x00RRGGBB little-endian, rows of the rectangle's width without gaps).
    // Empty when the format differs or the rectangle is empty; empty with the
    // error set when the rectangle leaves the framebuffer or the image could
    // not be allocated. finishDirectPixels must follow the writing.
    std::span<uchar> directPixels();
    // After `length` bytes were written into directPixels(): every pixel's
    // unused byte becomes opaque, as the image format requires, and pixels the
    // bytes do not reach come out black.
    void finishDirectPixels(qsizetype length);
    // Forgets the image, so a failed rectangle paints nothing even when a
    // decoder wrote part of it.
    void dropImage() { image_ = QImage(); }
    // The lent memory, or the rectangle's own when none was lent.
    DecodeBuffer& decodeBuffer() { return decodeBuffer_ != nullptr ? *decodeBuffer_ : ownDecodeBuffer_; }
    // The rectangle's image, made on first use once the rectangle is known to
    // lie inside the framebuffer (so a bad header never allocates more than the
    // framebuffer); null with the error set otherwise. Its rows are
    // width x 4 bytes of 0xFFRRGGBB.
    QImage* preparedImage();
    // Makes the image show `pixels` as they are, without a copy: rows of
    // width x 4 bytes of 0xXXRRGGBB, at least width x height x 4 bytes. The
    // image keeps the buffer alive and never writes into it (painting into it
    // copies first). False with the error set as for preparedImage.
    bool adoptPixels(const QByteArray& pixels);
    // False, with the out-of-bounds error, when the rectangle leaves the framebuffer.
    bool fitsFramebuffer();
    // Sets the flag and the text and logs the text.
    void fail(const QString& text);
    // The same for a decoder that has logged its own lines already.
    void failLogged(const QString& text);
    void clearError() { errorText_.clear(); }

    int bitsPerPixelInUse() const { return currentBitsPerPixel_; }
    const RfbPixelFormat& pixelFormat() const { return format_; }

private:
    RfbPixelFormat format_;
    quint16 framebufferWidth_ = 0;
    quint16 framebufferHeight_ = 0;
    QRect rect_;
    qint32 encoding_ = 0;
    quint8 error_ = 0;
    QImage image_;
    QString errorText_;
    DecodeBuffer* decodeBuffer_ = nullptr;
    DecodeBuffer ownDecodeBuffer_;
    // currentBitsPerPixel when the rectangle was made: the depth decode uses.
    int currentBitsPerPixel_ = 0;
};

// The bits per pixel of the rectangle being made and decoded (process-wide,
// client's thread only). create writes it; the rectangle constructors read it.
int currentBitsPerPixel();
void setCurrentBitsPerPixel(int bitsPerPixel);

}  // namespace lumikon
