/*
 * Turns encoding numbers into the names shown to the user, falling back to the encoding asked for
 * while none has arrived. The codec's name is passed in by the caller; videoCodecName reads it
 * from the process-wide video state.
 */
#include "viewer/app/EncodingNames.h"

#include <QStringList>

#include "viewer/video/VideoState.h"

namespace lumikon {

namespace {

// Raw rectangles carry no compression, so only Ultra names the server's.
QString encodingName(qint32 encoding, const QString& compression, const QString& videoCodec) {
    switch (encoding) {
        case 0: return QStringLiteral("Raw");
        case 9: return QStringLiteral("Ultra - %1").arg(compression);
        case 50: return videoCodec;
        // An encoding without a name here shows as its number, 16 as "16".
        default: return QString::number(encoding);
    }
}

}  // namespace

QString encodingNames(const QList<qint32>& received, qint32 asked, const QString& compression,
                      const QString& videoCodec) {
    if (received.isEmpty()) return encodingName(asked, compression, videoCodec);
    QStringList names;
    // The received 0 and 9 with the compression "LZ4" give "Raw, Ultra - LZ4".
    for (const qint32 encoding : received) names.append(encodingName(encoding, compression, videoCodec));
    return names.join(QStringLiteral(", "));
}

QString videoCodecName() {
    switch (videoState().codec) {
        case VideoCodec::H264: return QStringLiteral("H.264");
        case VideoCodec::AV1: return QStringLiteral("AV1");
        case VideoCodec::Undecided: break;
    }
    return QStringLiteral("Video");
}

}  // namespace lumikon
