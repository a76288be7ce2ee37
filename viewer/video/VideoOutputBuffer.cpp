/*
 * Recycles one pixel buffer between pictures through the slot videoState().pixels.
 * keepOutputForReuse fills the slot, and acquireOutput empties it again once no one else shares
 * the buffer. Recycled bytes still show the old picture, so clearAroundPicture blanks what the new
 * one leaves out.
 */
#include "viewer/video/VideoOutputBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "viewer/video/VideoState.h"

namespace lumikon {
namespace {

bool reusable(const QByteArray& buffer, qint64 bytes) {
    return buffer.size() == bytes && buffer.isDetached();
}

void zero(char* bytes, qint64 from, qint64 to) {
    if (from < to) std::memset(bytes + from, 0, static_cast<std::size_t>(to - from));
}

}  // namespace

void acquireOutput(QByteArray& output, qint64 bytes) {
    if (reusable(output, bytes)) return;
    QByteArray& kept = videoState().pixels;
    if (reusable(kept, bytes)) {
        // Emptying the slot leaves output as the sole holder, so writing to it does not make
        // QByteArray copy the data.
        output = std::exchange(kept, QByteArray());
        return;
    }
    output = QByteArray(static_cast<qsizetype>(bytes), Qt::Uninitialized);
}

void keepOutputForReuse(const QByteArray& output) { videoState().pixels = output; }

void clearAroundPicture(QByteArray& output, int width, int columns, int rows, qint64 writtenLimit) {
    const qint64 size = output.size();
    if (size == 0) return;
    char* bytes = output.data();
    const qint64 rowBytes = qint64{width} * 4;
    // The limit is rounded down to whole pixels: 10 bytes count as 8.
    const qint64 pictureEnd =
        std::min({size, rowBytes * std::max(rows, 0), std::max<qint64>(writtenLimit, 0) / 4 * 4});
    if (columns < width) {
        // With width 4, columns 3 and rows 2 this clears bytes 12 to 15 and 28 to 31.
        for (qint64 row = 0; row * rowBytes < pictureEnd; ++row) {
            zero(bytes, row * rowBytes + qint64{std::max(columns, 0)} * 4,
                 std::min((row + 1) * rowBytes, pictureEnd));
        }
    }
    zero(bytes, pictureEnd, size);
}

}  // namespace lumikon
