// Tells H.264 from AV1 by the first video payload: an Annex B stream that
// shows both an SPS and a PPS is H.264; anything else is taken as AV1.
#pragma once

#include <QByteArray>

#include "viewer/video/VideoState.h"

namespace lumikon {

// The codec the payload shows, with the detection's log lines.
VideoCodec detectCodecOf(const QByteArray& payload);

// Decides the process's codec from the payload; always true.
bool detectCodec(const QByteArray& payload);

}  // namespace lumikon
