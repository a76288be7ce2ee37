/*
 * Picks the video codec by scanning the raw bytes of one payload. The H.264 test comes first and
 * alone decides the result; the AV1 test that follows only chooses the log line. detectCodec
 * stores the answer in the shared video state, where the decoding path reads it.
 */
#include "viewer/video/CodecDetection.h"

#include <cstdint>

#include "viewer/video/VideoLog.h"

namespace lumikon {
namespace {

constexpr int kNalSps = 7;
constexpr int kNalPps = 8;
constexpr std::uint8_t kObuTypeMask = 0x78;
constexpr std::uint8_t kObuSequenceHeader = 0x08;

// The NAL header byte after a start code at k, or -1 when none starts there.
int nalHeaderAt(const std::uint8_t* p, qsizetype k) {
    // Reads up to p[k + 4], so the caller must keep k + 5 within the payload. For 00 00 00 01 67
    // the header is 0x67, and 0x67 & 0x1F is 7, an SPS.
    if (p[k] == 0 && p[k + 1] == 0 && p[k + 2] == 0 && p[k + 3] == 1) return p[k + 4];
    if (p[k] == 0 && p[k + 1] == 0 && p[k + 2] == 1) return p[k + 3];
    return -1;
}

bool showsSpsAndPps(const std::uint8_t* p, qsizetype n) {
    bool sps = false;
    bool pps = false;
    // A four-byte start code can match again one byte later in its three-byte form, so one unit
    // may be logged twice.
    for (qsizetype k = 0; k + 5 <= n; ++k) {
        const int header = nalHeaderAt(p, k);
        if (header < 0) continue;
        const int type = header & 0x1F;
        if (type == kNalSps) {
            sps = true;
            logVideoInfo(QString::asprintf("[detectCodec] H.264 SPS detected (NAL type=%d)", type));
        } else if (type == kNalPps) {
            pps = true;
            logVideoInfo(QString::asprintf("[detectCodec] H.264 PPS detected (NAL type=%d)", type));
        }
        if (sps && pps) return true;
    }
    return false;
}

bool holdsObuSequenceHeader(const std::uint8_t* p, qsizetype n) {
    for (qsizetype k = 0; k + 2 < n; ++k) {
        // The top bit must be clear and the type bits must read 1: 0x0A & 0x78 is 0x08. Every
        // position is tried, not just the starts of units.
        if ((p[k] & 0x80) == 0 && (p[k] & kObuTypeMask) == kObuSequenceHeader) return true;
    }
    return false;
}

const QString kNoStartCodeLine =
    QStringLiteral("[detectCodec] no Annex\u2011B H.264 startcode AV1/VP9 is default");

}  // namespace

VideoCodec detectCodecOf(const QByteArray& payload) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(payload.constData());
    const qsizetype n = payload.size();
    if (n > 4 && showsSpsAndPps(p, n)) {
        logVideoInfo(QStringLiteral("[detectCodec] detected H.264 (SPS + PPS)"));
        return VideoCodec::H264;
    }
    if (n > 2 && holdsObuSequenceHeader(p, n)) {
        logVideoInfo(QStringLiteral("[detectCodec] detected AV1 (OBU sequence header)"));
    } else {
        logVideoInfo(kNoStartCodeLine);
    }
    return VideoCodec::AV1;
}

bool detectCodec(const QByteArray& payload) {
    videoState().codec = detectCodecOf(payload);
    return true;
}

}  // namespace lumikon
