// The bytes of each message the viewer writes to the KVM server.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include "viewer/rfb/PixelFormat.h"

namespace lumikon {

// "RFB 003.00<minor>\n": the major part is always 003.
QByteArray protocolVersionReply(unsigned int minorVersion);
QByteArray securityTypeNoneChoice();
QByteArray clientInitShared();
// SetEncodings with 50 (video) and then 9 (Ultra), always.
QByteArray setEncodingsMessage();
QByteArray setPixelFormatMessage(const RfbPixelFormat& format);
// Always for x = 0, y = 0.
QByteArray framebufferUpdateRequestMessage(bool incremental, quint16 width, quint16 height);
// A PointerEvent with no button at (0, 0): keeps a silent session alive.
QByteArray keepAlivePointerEvent();
// Client message 18: the user ends the session.
QByteArray userTerminationMessage(quint8 flag);

}  // namespace lumikon
