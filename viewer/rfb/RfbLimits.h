// How much of the viewer's memory a KVM server may claim: the largest
// framebuffer the viewer accepts and the most bytes each length-prefixed field
// may declare. The client checks every announced size and length against these
// before it buffers or allocates anything for it, so a hostile or broken server
// cannot make the viewer hold more than the largest legal session needs.
#pragma once

#include <QRect>
#include <QString>
#include <QtGlobal>

namespace lumikon {

// Larger framebuffers (up to 65535 x 65535 in the protocol) are refused: one
// of 16384 x 16384 already takes 1 GiB as the viewer's RGB32 image.
inline constexpr int kMaxFramebufferSide = 16384;

// The desktop name of ServerInit and the reason text of a refused handshake.
inline constexpr quint32 kMaxServerTextLength = 64 * 1024;

// Room for a video rectangle's stream headers beyond its pixels.
inline constexpr quint64 kVideoPayloadSlack = 1024 * 1024;

// Whether a framebuffer of this size is accepted, and the log line of one
// that is not.
bool framebufferSizeAllowed(int width, int height);
QString framebufferRefusalText(int width, int height);

// Whether `rect` lies wholly inside a framebuffer of width x height.
bool rectangleInFramebuffer(const QRect& rect, int width, int height);
// The log line of a rectangle that leaves the framebuffer.
QString rectangleOutOfBoundsText(const QRect& rect);

// The most data a rectangle covering `rect` may carry at `bitsPerPixel`, one
// function per kind of payload (a depth the decoders refuse counts as at most
// 4 bytes a pixel):
// raw, exactly its pixels;
quint64 rawPayloadBound(const QRect& rect, int bitsPerPixel);
// Ultra, its pixels as the worst case of LZO1X leaves them (LZ4's is smaller);
quint64 ultraPayloadBound(const QRect& rect, int bitsPerPixel);
// video, 4 bytes a pixel and the slack for the stream's headers.
quint64 videoPayloadBound(const QRect& rect, int bitsPerPixel);

}  // namespace lumikon
