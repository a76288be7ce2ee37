// The keys the toolbar offers because the local keyboard cannot send them to
// the remote session; a Qt enumeration so the value can travel in signals.
#pragma once

#include <QObject>

namespace NorvexViewerGlobals {
Q_NAMESPACE

enum class SpecialKeyCodes : int {
    CtrlAltDel = 0,
    CtrlEsc = 1,
    Ctrl = 2,
    Alt = 3,
    AltF4 = 4,
    Esc = 5,
    Backspace = 6,
    Delete = 7,
    PageUp = 8,
    PageDown = 9,
    Left = 10,
    Right = 11,
    Up = 12,
    Down = 13,
    F1 = 14,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12 = 25,
    Enter = 26,
    End = 27,
    Home = 28,
};
Q_ENUM_NS(SpecialKeyCodes)

}  // namespace NorvexViewerGlobals
