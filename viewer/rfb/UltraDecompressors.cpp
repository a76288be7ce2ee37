/*
 * Unpacks Ultra pixel blocks into a buffer the caller owns. The caller sizes that buffer with
 * ultraOutputCapacity and passes it to one of the two decompressors, which were built for the same
 * rectangle and depth. Both report through UltraOutput and log a size that differs from the
 * rectangle's, but a mismatch alone does not fail the call. The decompressors keep nothing between
 * payloads; the one shared state is the LZO library's set-up.
 */
#include "viewer/rfb/UltraDecompressors.h"

#include <lz4.h>
#include <lzo/lzo1x.h>

#include <climits>
#include <mutex>

#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {

qint64 ultraExpectedBytes(const QRect& rect, int bitsPerPixel) {
    // The width is widened first, so the whole product is computed in 64 bits and a large
    // rectangle does not overflow int.
    return static_cast<qint64>(rect.width()) * rect.height() * bitsPerPixel / 8;
}

bool ultraFitsInt(qint64 value) { return value >= 0 && value <= INT_MAX; }

// The LZO library must be initialised before its first use. call_once does this once for the
// process, even with several threads, and a failed set-up is remembered, not retried.
bool lzoReady() {
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = lzo_init() == LZO_E_OK; });
    return ready;
}

}  // namespace

qint64 ultraOutputCapacity(const QRect& rect, int bitsPerPixel) {
    // A 3 x 1 rectangle at 16 bits takes 6 bytes, and (6 + 3) / 4 * 4 makes that 8.
    return (ultraExpectedBytes(rect, bitsPerPixel) + 3) / 4 * 4;
}

UltraLz4Decompressor::UltraLz4Decompressor(const QRect& rect, int bitsPerPixel)
    : m_calculatedUncompressedBytes(ultraExpectedBytes(rect, bitsPerPixel)) {}

UltraOutput UltraLz4Decompressor::decompress(const QByteArray& payload, std::span<uchar> output) const {
    UltraOutput out;
    const qint64 capacity = static_cast<qint64>(output.size());
    // LZ4 takes both sizes as int, so a larger value must be refused before the casts below cut it
    // short.
    if (!ultraFitsInt(capacity) || !ultraFitsInt(payload.size())) {
        out.failed = true;
        return out;
    }
    const int produced = LZ4_decompress_safe(payload.constData(), reinterpret_cast<char*>(output.data()),
                                             static_cast<int>(payload.size()), static_cast<int>(capacity));
    // A short or corrupt payload still draws what it produced; the rest is black.
    if (produced != m_calculatedUncompressedBytes) rfbLogError(QStringLiteral("LZ4 decompression failed"));
    out.length = produced > 0 ? produced : 0;
    return out;
}

UltraLzoDecompressor::UltraLzoDecompressor(const QRect& rect, int bitsPerPixel)
    : m_calculatedUncompressedBytes(ultraExpectedBytes(rect, bitsPerPixel)) {}

UltraOutput UltraLzoDecompressor::decompress(const QByteArray& payload, std::span<uchar> output) const {
    UltraOutput out;
    const qint64 capacity = static_cast<qint64>(output.size());
    if (!ultraFitsInt(capacity) || !lzoReady()) {
        out.failed = true;
        return out;
    }
    // Goes in as the room available and comes back as the number of bytes written.
    lzo_uint produced = static_cast<lzo_uint>(capacity);
    const int result = lzo1x_decompress_safe(reinterpret_cast<const unsigned char*>(payload.constData()),
                                             static_cast<lzo_uint>(payload.size()),
                                             output.data(),
                                             &produced, nullptr);
    if (static_cast<qint64>(produced) != m_calculatedUncompressedBytes) {
        rfbLogError(QStringLiteral("Ultra decompressed unexpected amount of data "
                                   "(actualUncompressedBytes:%1 != uncompressedBytes %2)")
                        .arg(static_cast<qulonglong>(produced))
                        .arg(m_calculatedUncompressedBytes));
    }
    if (result != LZO_E_OK) rfbLogError(QString::asprintf("ultra decompress returned error :%d", result));
    // A payload that ends early or leaves bytes over still draws what it
    // produced. One that would write past the rectangle or refer before the
    // start of its output is corrupt: nothing of it is drawn.
    const bool truncated = result == LZO_E_INPUT_OVERRUN || result == LZO_E_EOF_NOT_FOUND ||
                           result == LZO_E_INPUT_NOT_CONSUMED;
    out.failed = result != LZO_E_OK && !truncated;
    out.length = out.failed ? 0 : static_cast<qsizetype>(produced);
    return out;
}

}  // namespace lumikon
