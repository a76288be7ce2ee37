// What the connection-information dialog names as the connection's encoding:
// the encodings its rectangles actually came in, not the one the viewer was
// started with (the server chooses among those the client offers).
#pragma once

#include <QList>
#include <QString>

namespace lumikon {

// The encodings of `received` (in order of first arrival) as "Raw", "Ultra -
// <compression>" or the video codec's name, joined by ", "; while nothing
// has been received, the name of `asked`, the encoding chosen at start-up.
QString encodingNames(const QList<qint32>& received, qint32 asked, const QString& compression,
                      const QString& videoCodec);

// The codec the process's video rectangles were found to carry ("H.264",
// "AV1"), or "Video" before the first one.
QString videoCodecName();

}  // namespace lumikon
