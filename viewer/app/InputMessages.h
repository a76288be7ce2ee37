// What the remote desktop sends for local input: Qt keys turned into X11
// keysyms, the key sequences of the special keys, pointer positions scaled to
// the remote framebuffer, and the RFB KeyEvent and PointerEvent bytes.
#pragma once

#include <QByteArray>
#include <QPoint>
#include <QPointF>
#include <QSize>
#include <QString>
#include <optional>
#include <vector>

#include "viewer/app/SpecialKeys.h"

namespace lumikon {

inline constexpr quint32 kKeysymControlL = 0xffe3;
inline constexpr quint32 kKeysymMetaL = 0xffe7;
inline constexpr quint32 kKeysymAltL = 0xffe9;

// Button mask bits of a PointerEvent.
inline constexpr quint8 kButtonLeft = 1;
inline constexpr quint8 kButtonMiddle = 2;
inline constexpr quint8 kButtonRight = 4;
inline constexpr quint8 kWheelUp = 8;
inline constexpr quint8 kWheelDown = 16;

// The keysym a key event sends; none for Shift and Caps Lock, whose effect
// reaches the remote through the case of the letters (`text`), and none for
// a key of Qt's that no keysym stands for.
std::optional<quint32> keysymForKey(int qtKey, const QString& text);

// The keysyms pressed in order (and released in reverse) for a special key;
// empty for Ctrl, Alt and values outside the enumeration.
std::vector<quint32> specialKeySequence(NorvexViewerGlobals::SpecialKeyCodes key);

// A position in a widget of `widgetSize` as a pixel of the framebuffer that
// the widget shows stretched; none while either size is empty. Positions off
// the widget (a drag that leaves it) land on the nearest edge pixel.
std::optional<QPoint> framebufferPoint(QPointF position, QSize widgetSize, QSize framebufferSize);

QByteArray keyEventMessage(quint32 keysym, bool down);
QByteArray pointerEventMessage(quint8 buttonMask, QPoint position);

}  // namespace lumikon
