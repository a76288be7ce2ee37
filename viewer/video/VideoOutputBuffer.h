// The output buffer of a video decode. A 1080p picture is 8 MiB, so the
// buffer handed out last is taken back for the next picture once nobody holds
// it any more, and only the bytes a picture does not reach are cleared.
// Used from the one thread that decodes rectangles.
#pragma once

#include <QByteArray>

namespace lumikon {

// Makes output exactly `bytes` long with bytes left undefined, for the caller
// to overwrite. Keeps output when it is already that long and held by nobody
// else (a later picture of one payload); else takes the buffer kept by
// keepOutputForReuse under the same condition; else allocates a new one. A
// buffer still held elsewhere (an image being drawn) is never written.
void acquireOutput(QByteArray& output, qint64 bytes);

// Keeps output's buffer for the next acquireOutput; the caller goes on using it.
void keepOutputForReuse(const QByteArray& output);

// A picture of `columns` x `rows` pixels lands top-left in rows of `width`
// pixels (4 bytes each), and only bytes before `writtenLimit` get written:
// zeroes every byte of output that the picture will not write.
void clearAroundPicture(QByteArray& output, int width, int columns, int rows, qint64 writtenLimit);

}  // namespace lumikon
