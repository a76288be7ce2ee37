/*
 * Turns Qt key codes and pointer positions into the numbers and bytes an RFB server reads. An
 * ordinary key gets its keysym from keysymForKey, a special key its list from specialKeySequence,
 * and keyEventMessage packs one keysym at a time. Pointer positions need framebufferPoint first,
 * because pointerEventMessage packs its point unchecked. The only state is a key table, filled
 * once and then just read.
 */
#include "viewer/app/InputMessages.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <map>

namespace lumikon {

namespace {

using NorvexViewerGlobals::SpecialKeyCodes;

constexpr quint32 kKeysymEscape = 0xff1b;
constexpr quint32 kKeysymDelete = 0xffff;
constexpr quint32 kKeysymF1 = 0xffbe;
// Where Qt's codes for keys without a character start (Qt::Key_Escape).
constexpr int kQtSpecialKeys = 0x01000000;

// Built on the first call and shared by later ones; C++ makes the initialisation of a function's
// static thread-safe, and the map is const afterwards.
const std::map<int, quint32>& keysymTable() {
    static const std::map<int, quint32> table = [] {
        std::map<int, quint32> keys{
            {Qt::Key_Cancel, 0xff69},    {Qt::Key_Escape, kKeysymEscape},
            // The keypad tab, as the KVM server expects it.
            {Qt::Key_Tab, 0xff89},       {Qt::Key_Backspace, 0xff08},
            // Shift+Tab reaches us as a key of its own while the Shift itself
            // is never sent: ISO_Left_Tab is what X names that combination.
            {Qt::Key_Backtab, 0xfe20},
            {Qt::Key_Return, 0xff0d},    {Qt::Key_Enter, 0xff0d},
            {Qt::Key_Insert, 0xff63},    {Qt::Key_Delete, kKeysymDelete},
            {Qt::Key_Pause, 0xff13},     {Qt::Key_Print, 0xff61},
            {Qt::Key_Execute, 0xff62},   {Qt::Key_SysReq, 0xff15},
            {Qt::Key_Clear, 0xff0b},     {Qt::Key_Home, 0xff50},
            {Qt::Key_End, 0xff57},       {Qt::Key_Left, 0xff51},
            {Qt::Key_Up, 0xff52},        {Qt::Key_Right, 0xff53},
            {Qt::Key_Down, 0xff54},      {Qt::Key_PageUp, 0xff55},
            {Qt::Key_PageDown, 0xff56},  {Qt::Key_Help, 0xff6a},
            {Qt::Key_Select, 0xff60},    {Qt::Key_NumLock, 0xff7f},
            {Qt::Key_ScrollLock, 0xff14}, {Qt::Key_Menu, 0xff67},
        };
        // Counts on Qt and X both numbering F1 to F12 without gaps: n = 4 pairs Qt::Key_F5 with
        // 0xffc2.
        for (int n = 0; n < 12; ++n) keys[Qt::Key_F1 + n] = kKeysymF1 + static_cast<quint32>(n);
        return keys;
    }();
    return table;
}

}  // namespace

std::optional<quint32> keysymForKey(int qtKey, const QString& text) {
    switch (qtKey) {
        case Qt::Key_Shift:
        case 0x02000000:
        case Qt::Key_CapsLock:
            return std::nullopt;
        case Qt::Key_Control:
            return kKeysymControlL;
        case Qt::Key_Meta:
            return kKeysymMetaL;
        case Qt::Key_Alt:
            return kKeysymAltL;
        default:
            break;
    }
    const auto& table = keysymTable();
    // Must come before the kQtSpecialKeys check: Qt::Key_Escape and the other table keys at or
    // above that limit would be dropped there.
    if (const auto hit = table.find(qtKey); hit != table.end()) return hit->second;
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) {
        // Qt's code for a letter is the same with or without Shift, so the text decides: Qt::Key_A
        // with "A" gives 0x41, with "a" 0x61. Empty text or a control character, as Ctrl can
        // produce, gives the small letter.
        const bool upper = !text.isEmpty() && text.front().isLetter() && text.front().isUpper();
        return static_cast<quint32>(upper ? qtKey : qtKey + ('a' - 'A'));
    }
    // Qt's own codes for keys without a character are no keysyms: sent as
    // they are, they would read as X's Unicode keysyms (0x01000000 plus a
    // code point) and type some other character.
    if (qtKey >= kQtSpecialKeys) return std::nullopt;
    // Latin-1 characters have the same number in Qt and in X: Qt::Key_1 is 0x31 in both.
    return static_cast<quint32>(qtKey);
}

std::vector<quint32> specialKeySequence(SpecialKeyCodes key) {
    const int value = static_cast<int>(key);
    // Takes the enumerators F1 to F12 as consecutive: F4 has offset 3 and gives 0xffc1, the same
    // keysym AltF4 uses below.
    if (value >= static_cast<int>(SpecialKeyCodes::F1) && value <= static_cast<int>(SpecialKeyCodes::F12))
        return {kKeysymF1 + static_cast<quint32>(value - static_cast<int>(SpecialKeyCodes::F1))};
    switch (key) {
        case SpecialKeyCodes::CtrlAltDel: return {kKeysymControlL, kKeysymAltL, kKeysymDelete};
        case SpecialKeyCodes::CtrlEsc: return {kKeysymControlL, kKeysymEscape};
        case SpecialKeyCodes::AltF4: return {kKeysymAltL, kKeysymF1 + 3};
        case SpecialKeyCodes::Esc: return {kKeysymEscape};
        case SpecialKeyCodes::Backspace: return {0xff08};
        case SpecialKeyCodes::Delete: return {kKeysymDelete};
        case SpecialKeyCodes::PageUp: return {0xff55};
        case SpecialKeyCodes::PageDown: return {0xff56};
        case SpecialKeyCodes::Left: return {0xff51};
        case SpecialKeyCodes::Right: return {0xff53};
        case SpecialKeyCodes::Up: return {0xff52};
        case SpecialKeyCodes::Down: return {0xff54};
        case SpecialKeyCodes::Enter: return {0xff0d};
        case SpecialKeyCodes::End: return {0xff57};
        case SpecialKeyCodes::Home: return {0xff50};
        default: return {};
    }
}

std::optional<QPoint> framebufferPoint(QPointF position, QSize widgetSize, QSize framebufferSize) {
    // Keeps the division below from a zero extent, and the clamp's upper bound from falling under
    // 0.
    if (widgetSize.isEmpty() || framebufferSize.isEmpty()) return std::nullopt;
    const auto scale = [](double at, int widgetExtent, int framebufferExtent) {
        // With a widget 800 wide and a framebuffer 1024 wide, 100.4 scales to 128.5 and gives
        // pixel 128; 800 scales to 1024 and is held at 1023. Clamping before the cast keeps
        // far-off positions within int.
        const double scaled = std::trunc(at / widgetExtent * framebufferExtent);
        return static_cast<int>(std::clamp(scaled, 0.0, static_cast<double>(framebufferExtent - 1)));
    };
    return QPoint(scale(position.x(), widgetSize.width(), framebufferSize.width()),
                  scale(position.y(), widgetSize.height(), framebufferSize.height()));
}

// Type 4, the down flag, two zero padding bytes, then the keysym in big-endian order: Escape
// pressed is 04 01 00 00 00 00 ff 1b.
QByteArray keyEventMessage(quint32 keysym, bool down) {
    QByteArray message(8, '\0');
    message[0] = 4;
    message[1] = down ? 1 : 0;
    qToBigEndian(keysym, message.data() + 4);
    return message;
}

QByteArray pointerEventMessage(quint8 buttonMask, QPoint position) {
    QByteArray message(6, '\0');
    message[0] = 5;
    message[1] = static_cast<char>(buttonMask);
    // The cast wraps, so a coordinate of -1 would go out as 65535; points must already lie inside
    // the framebuffer.
    qToBigEndian(static_cast<quint16>(position.x()), message.data() + 2);
    qToBigEndian(static_cast<quint16>(position.y()), message.data() + 4);
    return message;
}

}  // namespace lumikon
