/*
 * Pins down how local input turns into bytes for the server. A Qt key and its text become an X11
 * keysym, a toolbar key becomes a list of keysyms, and a widget position becomes a framebuffer
 * pixel. The last test packs keysyms and positions into RFB messages, so the same numbers, such as
 * 0xffe3 for Control, turn up in several tests.
 */
#include "viewer/app/InputMessages.h"

#include <gtest/gtest.h>

namespace lumikon {
namespace {

using NorvexViewerGlobals::SpecialKeyCodes;

struct KeysymCase {
    int key;
    QString text;
    // Empty where the key has no keysym to send, as for Shift, whose effect shows in the other
    // key's text instead.
    std::optional<quint32> keysym;
};

TEST(InputMessagesTest, QtKeysBecomeX11Keysyms) {
    const KeysymCase cases[] = {
        {Qt::Key_Shift, QString(), std::nullopt},
        {0x02000000, QString(), std::nullopt},
        {Qt::Key_CapsLock, QString(), std::nullopt},
        {Qt::Key_Control, QString(), 0xffe3},
        {Qt::Key_Meta, QString(), 0xffe7},
        {Qt::Key_Alt, QString(), 0xffe9},
        {Qt::Key_Tab, QStringLiteral("\t"), 0xff89},
        // Shift+Tab: ISO_Left_Tab, as X itself names the combination.
        {Qt::Key_Backtab, QString(), 0xfe20},
        {Qt::Key_Enter, QStringLiteral("\r"), 0xff0d},
        {Qt::Key_Return, QStringLiteral("\r"), 0xff0d},
        {Qt::Key_Delete, QString(), 0xffff},
        {Qt::Key_PageUp, QString(), 0xff55},
        {Qt::Key_F1, QString(), 0xffbe},
        {Qt::Key_F12, QString(), 0xffc9},
        {Qt::Key_Menu, QString(), 0xff67},
        {Qt::Key_A, QStringLiteral("A"), 0x41},
        {Qt::Key_A, QStringLiteral("a"), 0x61},
        // Control held: the text is a control character, the letter goes lower case.
        {Qt::Key_A, QStringLiteral("\x01"), 0x61},
        {Qt::Key_Z, QString(), 0x7a},
        {Qt::Key_1, QStringLiteral("1"), 0x31},
        {Qt::Key_Adiaeresis, QStringLiteral("\u00e4"), 0xc4},
        // Qt's own codes that no keysym stands for: they would land among
        // X's Unicode keysyms (0x01000000 plus a code point).
        {Qt::Key_Super_L, QString(), std::nullopt},
        {Qt::Key_AltGr, QString(), std::nullopt},
        {Qt::Key_VolumeUp, QString(), std::nullopt},
        {Qt::Key_unknown, QString(), std::nullopt},
    };
    // The key is printed in hex to tell which row failed, as the rows have no names.
    for (const KeysymCase& c : cases) EXPECT_EQ(keysymForKey(c.key, c.text), c.keysym) << std::hex << c.key;
}

TEST(InputMessagesTest, SpecialKeysHaveTheirSequences) {
    using Sequence = std::vector<quint32>;
    // Modifiers stand first, so that they are already down when the last key is pressed.
    EXPECT_EQ(specialKeySequence(SpecialKeyCodes::CtrlAltDel), (Sequence{0xffe3, 0xffe9, 0xffff}));
    EXPECT_EQ(specialKeySequence(SpecialKeyCodes::CtrlEsc), (Sequence{0xffe3, 0xff1b}));
    EXPECT_EQ(specialKeySequence(SpecialKeyCodes::AltF4), (Sequence{0xffe9, 0xffc1}));
    EXPECT_EQ(specialKeySequence(SpecialKeyCodes::F1), (Sequence{0xffbe}));
    EXPECT_EQ(specialKeySequence(SpecialKeyCodes::F12), (Sequence{0xffc9}));
    EXPECT_EQ(specialKeySequence(SpecialKeyCodes::Enter), (Sequence{0xff0d}));
    EXPECT_EQ(specialKeySequence(SpecialKeyCodes::Home), (Sequence{0xff50}));
    // A modifier alone has no sequence, nor has the bare value 29 below: callers must cope with an
    // empty list.
    EXPECT_TRUE(specialKeySequence(SpecialKeyCodes::Ctrl).empty());
    EXPECT_TRUE(specialKeySequence(SpecialKeyCodes::Alt).empty());
    EXPECT_TRUE(specialKeySequence(static_cast<SpecialKeyCodes>(29)).empty());
}

TEST(InputMessagesTest, PointerPositionsScaleToTheFramebufferAndStayOnIt) {
    const QSize widget(960, 540);
    const QSize framebuffer(1920, 1080);
    // The framebuffer is twice the widget each way, so 100, 50 doubles to 200, 100.
    EXPECT_EQ(framebufferPoint({100, 50}, widget, framebuffer), QPoint(200, 100));
    EXPECT_EQ(framebufferPoint({959, 539}, widget, framebuffer), QPoint(1918, 1078));
    // Scaling gives -40, 1200; each axis is then held between 0 and its size minus one, hence 0,
    // 1079.
    EXPECT_EQ(framebufferPoint({-20, 600}, widget, framebuffer), QPoint(0, 1079));
    EXPECT_EQ(framebufferPoint({1000, 10}, widget, framebuffer), QPoint(1919, 20));
    // With an empty widget or framebuffer there is no scale to work with, and no point comes back.
    EXPECT_EQ(framebufferPoint({10, 10}, QSize(0, 540), framebuffer), std::nullopt);
    EXPECT_EQ(framebufferPoint({10, 10}, widget, QSize()), std::nullopt);
}

TEST(InputMessagesTest, MessagesAreBigEndianRfbEvents) {
    // Type 4, the down flag, two bytes of padding, then the keysym in four bytes.
    EXPECT_EQ(keyEventMessage(0xffe3, true), QByteArray::fromHex("0401000000" "00ffe3"));
    EXPECT_EQ(keyEventMessage(0x61, false), QByteArray::fromHex("0400000000000061"));
    // Type 5, the button mask, then x and y in two bytes each.
    EXPECT_EQ(pointerEventMessage(4, QPoint(0x123, 0x456)), QByteArray::fromHex("050401230456"));
}

}  // namespace
}  // namespace lumikon
