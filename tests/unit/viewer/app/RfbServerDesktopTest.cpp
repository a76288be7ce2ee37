/*
 * Tests the widget that stands for the remote screen: what it reports when a connection succeeds
 * or is refused, and what it sends for keys, text, mouse and wheel. Events are delivered to the
 * widget as Qt would, pass through the translation into keysyms and framebuffer points, and are
 * read back from a recording transport. connect() has to come first, since input before the
 * handshake is dropped. take() hands over the bytes so far, which lets one test check several
 * inputs in turn.
 */
#include "viewer/app/RfbServerDesktop.h"

#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include "tests/unit/viewer/app/AppTestSupport.h"
#include "viewer/app/InputMessages.h"

namespace lumikon {
namespace {

using NorvexViewerGlobals::SpecialKeyCodes;
using test::SeenKey;
using test::SeenPointer;

class RfbServerDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::ensureWidgetApplication();
        // Half the 1920 x 1080 framebuffer that connect() sets up, so widget positions double on
        // their way to the server.
        desktop.resize(960, 540);
        desktop.show();
    }
    void connect() { transport = test::connectDesktop(desktop); }

    // Has to stay ahead of the desktop: members are built in order and destroyed in reverse, and a
    // widget needs the application for its whole life.
    test::WidgetApplication application;
    RfbServerDesktop desktop;
    std::shared_ptr<test::RecordingTransport> transport;
};

TEST_F(RfbServerDesktopTest, InitialisationReportsTheSessionAndMakesTheFramebuffer) {
    // The spy is set up before connect(), since the signal comes during the handshake.
    QSignalSpy complete(&desktop, &RfbServerDesktop::clientConnectionComplete);
    // No size is known yet, and the text is empty instead of showing zeros.
    EXPECT_TRUE(desktop.resolutionText().isEmpty());
    connect();
    ASSERT_EQ(complete.size(), 1);
    const QList<QVariant> args = complete.front();
    EXPECT_EQ(args[0].toInt(), 1920);
    EXPECT_EQ(args[1].toInt(), 1080);
    EXPECT_EQ(args[2].toInt(), 32);
    EXPECT_EQ(args[3].toString(), QStringLiteral("desk 10.1.2.3"));  // name
    EXPECT_EQ(args[5].toString(), QStringLiteral("RFB 003.008"));    // protocol
    EXPECT_EQ(args[6].toString(), QStringLiteral("LZ4"));            // compression
    EXPECT_TRUE(args[7].toString().startsWith(QStringLiteral("MAX Red: 255")));
    EXPECT_TRUE(desktop.isInitialised());
    EXPECT_EQ(desktop.resolutionText(), QStringLiteral("1920 x 1080"));
    EXPECT_EQ(desktop.framebuffer().size(), QSize(1920, 1080));
}

// A first connection whose server the client refused (here, for its size) is
// reported with the reason, and the framebuffer is never made.
TEST_F(RfbServerDesktopTest, RefusedServerIsReportedWithItsReasonAndGetsNoFramebuffer) {
    QSignalSpy failed(&desktop, &RfbServerDesktop::disconnectedFromServer);
    QSignalSpy complete(&desktop, &RfbServerDesktop::clientConnectionComplete);
    // 20000 is beyond the width limit of 16384, while 100 is well within the height limit: one
    // side is enough for a refusal.
    transport = test::connectDesktop(desktop, 20000, 100);
    // The recording transport has no tunnel of its own, so its end is announced by hand; that is
    // what makes the desktop report the failure.
    emit desktop.client()->tunnelEnded();
    // The report may come through the event loop, so the test lets it run.
    ASSERT_TRUE(QTest::qWaitFor([&] { return failed.size() == 1; }));
    EXPECT_FALSE(desktop.isInitialised());
    // The check on the size comes before any memory is taken for the picture.
    EXPECT_TRUE(desktop.framebuffer().isNull());
    EXPECT_EQ(complete.size(), 0);
    EXPECT_TRUE(desktop.connectionErrorText().contains(
        QStringLiteral("Server framebuffer of 20000 x 100 is larger than the viewer's limit of 16384 x 16384")))
        << desktop.connectionErrorText().toStdString();
}

TEST_F(RfbServerDesktopTest, InputBeforeInitialisationSendsNothing) {
    // The client is attached by hand and no handshake is fed to it. The transport would record a
    // write, so silence proves the desktop's own check.
    auto recording = std::make_shared<test::RecordingTransport>();
    auto client = std::make_unique<QRfbClient>();
    client->setConnection(recording);
    desktop.attachClient(std::move(client));
    QTest::keyClick(&desktop, Qt::Key_A);
    QTest::mouseClick(&desktop, Qt::LeftButton, {}, QPoint(10, 10));
    QWheelEvent wheel(QPointF(5, 5), desktop.mapToGlobal(QPointF(5, 5)), {}, QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&desktop, &wheel);
    desktop.sendSpecialKeys(SpecialKeyCodes::CtrlAltDel);
    desktop.onSendText(QStringLiteral("ab"));
    // One check covers all five ways in: key, mouse, wheel, special keys and text.
    EXPECT_TRUE(recording->written.isEmpty());
}

TEST_F(RfbServerDesktopTest, KeysArriveAsKeysyms) {
    connect();
    // Shift alone is silent because the shifted character carries it: the A below goes out as 0x41
    // with no Shift around it.
    QTest::keyClick(&desktop, Qt::Key_Shift);
    EXPECT_TRUE(transport->written.isEmpty());
    QTest::keyClick(&desktop, 'A', Qt::ShiftModifier);
    // QTest presses and releases the Control key around the A.
    QTest::keyClick(&desktop, Qt::Key_A, Qt::ControlModifier);
    // The keypad's Enter shares the keysym 0xff0d with Return, so the server does not see the two
    // apart.
    QTest::keyClick(&desktop, Qt::Key_Enter, Qt::KeypadModifier);
    // With Control held the letter goes out in lower case, 0x61, between Control's own press and
    // release.
    const std::vector<SeenKey> expected{{true, 0x41},   {false, 0x41}, {true, 0xffe3}, {true, 0x61},
                                        {false, 0x61},  {false, 0xffe3}, {true, 0xff0d}, {false, 0xff0d}};
    EXPECT_EQ(test::keyEvents(transport->take()), expected);
}

// Tab and Shift+Tab are keys of the remote system: Qt would spend their
// presses on moving the focus, leaving the server only the releases.
TEST_F(RfbServerDesktopTest, EveryKeyGoesOutAsPressAndReleaseOfItsKeysym) {
    // A second focusable widget in the window gives the focus somewhere to go.
    QWidget window;
    QWidget neighbour(&window);
    neighbour.setFocusPolicy(Qt::StrongFocus);
    // The scope guard that undoes this is declared after the window and therefore runs before the
    // window is destroyed, while the desktop can still leave it.
    desktop.setParent(&window);
    // The fixture owns the desktop: the window must not take it along.
    const auto unparent = qScopeGuard([this] { desktop.setParent(nullptr); });
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The focus has to be on the desktop at the start, or the check on it after each key would
    // prove nothing.
    desktop.setFocus();
    connect();
    struct KeyCase {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        std::vector<SeenKey> expected;
    };
    const KeyCase cases[] = {
        {.name = "Tab", .key = Qt::Key_Tab, .modifiers = {}, .expected = {{true, 0xff89}, {false, 0xff89}}},
        // Shift sends nothing itself; X gives this combination ISO_Left_Tab.
        {.name = "Shift+Tab", .key = Qt::Key_Backtab, .modifiers = Qt::ShiftModifier,
         .expected = {{true, 0xfe20}, {false, 0xfe20}}},
        {.name = "Backtab", .key = Qt::Key_Backtab, .modifiers = {}, .expected = {{true, 0xfe20}, {false, 0xfe20}}},
        {.name = "Ctrl+Tab", .key = Qt::Key_Tab, .modifiers = Qt::ControlModifier,
         .expected = {{true, 0xffe3}, {true, 0xff89}, {false, 0xff89}, {false, 0xffe3}}},
        {.name = "Escape", .key = Qt::Key_Escape, .modifiers = {}, .expected = {{true, 0xff1b}, {false, 0xff1b}}},
        {.name = "F5", .key = Qt::Key_F5, .modifiers = {}, .expected = {{true, 0xffc2}, {false, 0xffc2}}},
        {.name = "Left", .key = Qt::Key_Left, .modifiers = {}, .expected = {{true, 0xff51}, {false, 0xff51}}},
        // A Qt key code with no keysym is not sent as if it were one.
        {.name = "Super", .key = Qt::Key_Super_L, .modifiers = {}, .expected = {}},
    };
    for (const KeyCase& row : cases) {
        SCOPED_TRACE(row.name);
        QTest::keyClick(&desktop, row.key, row.modifiers);
        // take() empties the record, so each row is compared with its own events alone.
        EXPECT_EQ(test::keyEvents(transport->take()), row.expected);
        // If Qt had used Tab to move on, the focus would now be with the neighbour and the
        // following rows would fail as well.
        EXPECT_TRUE(desktop.hasFocus());
    }
}

// Shift let go before Tab: the key's release comes as Tab, but the server
// must see the release of what was pressed, or the key stays down there.
TEST_F(RfbServerDesktopTest, AKeyIsReleasedAsTheKeysymItWasPressedAs) {
    connect();
    // The events are built by hand because QTest's key functions take no scan code, and the scan
    // code is what ties a release to its press.
    const auto send = [this](QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode,
                             const QString& text) {
        QKeyEvent event(type, key, modifiers, scanCode, 0, 0, text);
        QApplication::sendEvent(&desktop, &event);
    };
    // The numbers matter only in that press and release of one key share them and the two keys
    // differ.
    constexpr quint32 kTabScanCode = 23;
    constexpr quint32 kAScanCode = 38;
    // Pressed as 0xfe20 under scan code 23; the release that follows says Tab, which alone would
    // give 0xff89, yet 0xfe20 has to be sent.
    send(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier, kTabScanCode, {});
    send(QEvent::KeyRelease, Qt::Key_Tab, {}, kTabScanCode, QStringLiteral("\t"));
    // The same with text: released as a small a, 0x61, but pressed as 0x41, and 0x41 is what gets
    // released.
    send(QEvent::KeyPress, Qt::Key_A, Qt::ShiftModifier, kAScanCode, QStringLiteral("A"));
    send(QEvent::KeyRelease, Qt::Key_A, {}, kAScanCode, QStringLiteral("a"));
    // A release whose press the desktop never saw is translated as it comes.
    send(QEvent::KeyRelease, Qt::Key_Escape, {}, 9, {});
    const std::vector<SeenKey> expected{{true, 0xfe20}, {false, 0xfe20}, {true, 0x41},
                                        {false, 0x41},  {false, 0xff1b}};
    EXPECT_EQ(test::keyEvents(transport->take()), expected);
}

TEST_F(RfbServerDesktopTest, SpecialKeysPressInOrderAndReleaseInReverse) {
    connect();
    // Control, Alt and Delete go down in this order and come up in the opposite one, so the
    // modifiers are held for as long as Delete is down.
    desktop.sendSpecialKeys(SpecialKeyCodes::CtrlAltDel);
    const std::vector<SeenKey> expected{{true, 0xffe3},  {true, 0xffe9},  {true, 0xffff},
                                        {false, 0xffff}, {false, 0xffe9}, {false, 0xffe3}};
    EXPECT_EQ(test::keyEvents(transport->take()), expected);
    // Their key sequences are empty, so a bare modifier sends nothing and cannot be left held down
    // on the server.
    desktop.sendSpecialKeys(SpecialKeyCodes::Ctrl);
    desktop.sendSpecialKeys(SpecialKeyCodes::Alt);
    EXPECT_TRUE(transport->take().isEmpty());
}

TEST_F(RfbServerDesktopTest, TypedTextGoesOutUnitByUnit) {
    connect();
    // The line break goes out as its own code, 0x0a, and not as the Return key's 0xff0d.
    desktop.onSendText(QStringLiteral("a\nb"));
    const std::vector<SeenKey> expected{{true, 0x61}, {false, 0x61}, {true, 0x0a},
                                        {false, 0x0a}, {true, 0x62}, {false, 0x62}};
    EXPECT_EQ(test::keyEvents(transport->take()), expected);
}

TEST_F(RfbServerDesktopTest, PointerAndWheelAreScaledWithTheirButtonMasks) {
    connect();
    QTest::mousePress(&desktop, Qt::LeftButton, {}, QPoint(100, 50));
    QTest::mouseRelease(&desktop, Qt::LeftButton, {}, QPoint(100, 50));
    // The widget's last pixel, 959, 539, doubles to 1918, 1078, one short of the framebuffer's
    // edge.
    QTest::mousePress(&desktop, Qt::RightButton, {}, QPoint(959, 539));
    QTest::mouseRelease(&desktop, Qt::RightButton, {}, QPoint(959, 539));
    // 120 is one notch of a usual wheel, and the sign gives the direction. Each notch is expected
    // as a single message, with no release after it.
    for (const int delta : {120, -120}) {
        QWheelEvent wheel(QPointF(10, 20), desktop.mapToGlobal(QPointF(10, 20)), {}, QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&desktop, &wheel);
    }
    // Each mask tells the buttons held after the event, so a release shows as 0 at the place where
    // it happened.
    const std::vector<SeenPointer> expected{{kButtonLeft, 200, 100}, {0, 200, 100}, {kButtonRight, 1918, 1078},
                                            {0, 1918, 1078},         {kWheelUp, 20, 40}, {kWheelDown, 20, 40}};
    EXPECT_EQ(test::pointerEvents(transport->take()), expected);
}

TEST_F(RfbServerDesktopTest, RectanglesAreDrawnIntoTheFramebufferAndCursorFollowsTheServer) {
    transport = test::connectDesktop(desktop, 16, 8);
    QByteArray update = test::updateHeader(1);
    // A raw rectangle that covers the whole 16 x 8 picture in one colour.
    update.append(test::rectangleBytes(0, 0, 16, 8, 0, test::solidPixels(16, 8, 0x00ff8000)));
    desktop.client()->processInput(update.constData(), update.size());
    // The last pixel is read, since it is right only if the whole rectangle was drawn. The mask
    // drops the alpha byte, which is not part of the colour sent.
    EXPECT_EQ(desktop.framebuffer().pixel(15, 7) & 0xffffff, 0xff8000u);
    // Hiding uses a blank cursor shape, and showing has to bring the arrow back.
    desktop.onCursorVisibilityChanged(false);
    EXPECT_EQ(desktop.cursor().shape(), Qt::BlankCursor);
    desktop.onCursorVisibilityChanged(true);
    EXPECT_EQ(desktop.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace lumikon
