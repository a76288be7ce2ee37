/*
 * Drives the viewer's main window through whole sessions: connecting, closing, failing, capturing
 * the screen, showing information and sending keys. Many tests take their window from
 * connectedWindow(), whose handshake runs over a recording transport, and some then read the bytes
 * the client wrote there. Message boxes hold up their caller, so answerNextBox() has to come
 * before the action that opens one, and what it returns is read afterwards. The close tests turn
 * on whether a session is live, has run or never began. The failure test alone needs an SSH server
 * and the application's event loop.
 */
#include "viewer/app/LumikonWindow.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QDialogButtonBox>
#include <filesystem>

#include "tests/unit/redirection/SshdPeer.h"
#include "tests/unit/viewer/app/AppTestSupport.h"
#include "tests/unit/viewer/rfb/UltraCompression.h"
#include "viewer/app/ConnectionInfo.h"
#include "viewer/app/RemoteToolBar.h"
#include "viewer/app/RfbServerDesktop.h"
#include "viewer/app/StartupOptions.h"
#include "viewer/app/TextBoxInput.h"

namespace lumikon {
namespace {

using NorvexViewerGlobals::SpecialKeyCodes;

class LumikonWindowTest : public ::testing::Test {
protected:
    // Widgets cannot be made without an application object, so it has to exist before a test body
    // builds its window.
    void SetUp() override { test::ensureWidgetApplication(); }

    // A window whose desktop has finished the RFB handshake (encoding 9).
    std::unique_ptr<Lumikon> connectedWindow(qint32 encoding = 9) {
        // The encoding is the one the window asks for at start; the server may still send
        // rectangles in another.
        auto window = std::make_unique<Lumikon>(encoding);
        window->show();
        // The part of the server's name before # tells the compression, the rest is the desktop's
        // name. The transport is kept in the fixture so that tests can read what was written or
        // cut the connection.
        transport = test::connectDesktop(*window->desktop(), 64, 48, QStringLiteral("LZ4#kvm-desktop"));
        // Status 0 is the one that shows the desktop. It is raised by hand here, as no server is
        // there to send it.
        window->desktop()->client()->sendShowOrHideControl(0);
        return window;
    }
    // The name must match the label's own exactly, since valueLabel() looks it up and the result
    // is used at once.
    QString valueOf(ConnectionInfo* info, const char* name) {
        return info->valueLabel(QString::fromLatin1(name))->text();
    }

    // Belongs to the window made last: another connectedWindow() call replaces it.
    std::shared_ptr<test::RecordingTransport> transport;
};

// Three outcomes on a screen 1080 high: 768 is kept as it is, 1080 and 1139 come down to 980,
// which leaves 100 free, and 1200 takes the whole height.
TEST(LumikonWindowSizeTest, WindowHeightFollowsTheFramebufferWithinTheScreen) {
    EXPECT_EQ(windowHeightFor(768, 1080), 768);
    EXPECT_EQ(windowHeightFor(1080, 1080), 980);
    EXPECT_EQ(windowHeightFor(1139, 1080), 980);
    EXPECT_EQ(windowHeightFor(1200, 1080), 1080);
}

TEST_F(LumikonWindowTest, ConnectionShowsTheDesktopAndStatusTwoHidesIt) {
    Lumikon window(9);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lumikon"));
    // Until the handshake is done there is no picture to show, so the desktop stays hidden
    // although the window is visible.
    EXPECT_TRUE(window.desktop()->isHidden());
    EXPECT_FALSE(window.toolBar()->isConnected());
    transport = test::connectDesktop(*window.desktop(), 64, 48, QStringLiteral("LZ4#desk 192.0.2.7"));
    // The title takes the address out of the server's name, leaving the compression prefix and the
    // word before it aside.
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Norvex KVM Viewer: 192.0.2.7"));
    // The window takes the framebuffer's size, 64 x 48, which is small enough for any screen the
    // test runs on.
    EXPECT_EQ(window.size(), QSize(64, 48));
    EXPECT_TRUE(window.toolBar()->isConnected());
    EXPECT_FALSE(window.desktop()->isHidden());
    // Status 2 hides the desktop and disconnects the toolbar with it, so no toolbar key can go to
    // a picture that is not there.
    window.onShoworHideControl(2);
    EXPECT_TRUE(window.desktop()->isHidden());
    EXPECT_FALSE(window.toolBar()->isConnected());
    // The same connection goes on: status 0 brings the desktop back without a new handshake.
    window.onShoworHideControl(0);
    EXPECT_FALSE(window.desktop()->isHidden());
}

TEST_F(LumikonWindowTest, NoSshModeStartsNothing) {
    Lumikon window(9);
    SessionValues session;
    session.host = QStringLiteral("kvm.example");
    // With this set, a host alone must not be enough to start a tunnel or a client.
    session.noSsh = true;
    window.startSession(session);
    // Showing the window comes after startSession(), so this also proves that the show does not
    // start what was held back.
    window.show();
    EXPECT_EQ(window.desktop()->client(), nullptr);
    EXPECT_TRUE(window.desktop()->isHidden());
}

TEST_F(LumikonWindowTest, SessionValuesReachTheTunnelConfiguration) {
    Lumikon window(9);
    SessionValues session;
    session.host = QStringLiteral("127.0.0.1");
    session.port = 1;  // nothing listens: the tunnel fails, harmlessly
    session.user = QStringLiteral("kvm-user");
    session.keyPath = QStringLiteral("/nonexistent/key");
    window.startSession(session);
    // The configuration can be read right after startSession(); it does not depend on the tunnel
    // having connected.
    const vantrel::SSHConf& conf = window.tunnelConfiguration();
    EXPECT_EQ(conf.host, "127.0.0.1");
    EXPECT_EQ(conf.port, 1);
    EXPECT_EQ(conf.user, "kvm-user");
    EXPECT_EQ(conf.privateKeyFile, "/nonexistent/key");
    // The session names no forward port or trace mode: these two values are the window's own
    // defaults.
    EXPECT_EQ(conf.forwardPort, 5900);
    EXPECT_EQ(conf.traceMode, 1);
    // The client is there at once, before the tunnel has succeeded or failed.
    EXPECT_NE(window.desktop()->client(), nullptr);
}

TEST_F(LumikonWindowTest, ClosingWithoutSessionAsksYesOrCancel) {
    Lumikon window(9);
    window.show();
    // Set up before close(), which does not return until the box has been answered.
    auto seen = test::answerNextBox(QMessageBox::Cancel);
    window.close();
    EXPECT_TRUE(seen->shown);
    EXPECT_EQ(seen->title, QStringLiteral("Norvex KVM Viewer"));
    EXPECT_EQ(seen->text, QStringLiteral("Do you want to end the KVM session?"));
    // Yes and Cancel are the buttons for a window with no live session; a live one offers Ok and
    // Cancel.
    EXPECT_EQ(seen->buttons, QMessageBox::Yes | QMessageBox::Cancel);
    EXPECT_TRUE(window.isVisible());
    // A cancelled close leaves no mark: the flag is set by the close that goes through.
    EXPECT_FALSE(window.closedBeforeSession());
    test::answerNextBox(QMessageBox::Yes);
    window.close();
    EXPECT_FALSE(window.isVisible());
    // No session began: the program does not end as one that ran.
    EXPECT_TRUE(window.closedBeforeSession());
}

// The question waits for the user while the connection goes on: what counts
// is the session as the answer finds it.
TEST_F(LumikonWindowTest, ASessionThatBeginsWhileTheCloseIsAskedIsEndedAsASession) {
    Lumikon window(9);
    window.show();
    // The callback runs while the question is open, so the session begins between the asking and
    // the answer.
    auto seen = test::answerNextBox(QMessageBox::Yes, [&] {
        transport = test::connectDesktop(*window.desktop(), 64, 48);
        window.desktop()->client()->sendShowOrHideControl(0);
    });
    window.close();
    // The box was built before the session began and keeps its Yes button; the answer is
    // nevertheless treated as one for a live session.
    EXPECT_EQ(seen->buttons, QMessageBox::Yes | QMessageBox::Cancel);
    EXPECT_TRUE(window.desktop()->client()->isTerminationRequested());
    EXPECT_TRUE(window.isVisible()) << "closes once the server has been told";
    EXPECT_FALSE(window.closedBeforeSession());
}

// Between a lost connection and the next one (the reconnect's pause) the
// server cannot be told: the close ends the session that ran at once.
TEST_F(LumikonWindowTest, ClosingWhileTheConnectionIsLostEndsTheSessionThatRan) {
    auto window = connectedWindow();
    // Only the transport's state changes. The client and the session it had stay in place, as they
    // do during a reconnect's pause.
    transport->connected = false;
    auto seen = test::answerNextBox(QMessageBox::Yes);
    window->close();
    // The buttons are those of a window without a live session, although one has run.
    EXPECT_EQ(seen->buttons, QMessageBox::Yes | QMessageBox::Cancel);
    EXPECT_FALSE(window->isVisible());
    // No termination is left pending: with nobody to tell, waiting for it would keep the window
    // open.
    EXPECT_FALSE(window->desktop()->client()->isTerminationRequested());
    // The session that ran still counts, so the program ends as one that had a session.
    EXPECT_FALSE(window->closedBeforeSession());
}

TEST_F(LumikonWindowTest, ClosingALiveSessionSendsTheTerminationFirst) {
    auto window = connectedWindow();
    auto seen = test::answerNextBox(QMessageBox::Ok);
    window->close();
    EXPECT_EQ(seen->buttons, QMessageBox::Ok | QMessageBox::Cancel);
    // Agreeing does not close the window yet. It only marks the termination as requested, because
    // the message goes out in place of the next update request.
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->desktop()->client()->isTerminationRequested());
    // The next update request becomes client message 18, then the window closes.
    QByteArray update = test::updateHeader(1);
    // One raw 4 x 4 rectangle completes an update, and a completed update is what makes the client
    // ask for the next.
    update.append(test::rectangleBytes(0, 0, 4, 4, 0, test::solidPixels(4, 4, 0x123456)));
    window->desktop()->client()->processInput(update.constData(), update.size());
    // 0x12 is 18, the message type. The length is given so that the array does not depend on a
    // terminating null.
    EXPECT_TRUE(transport->written.endsWith(QByteArray("\x12\x01", 2)));
    // The window closes from the event loop and not inside processInput(), so the test has to wait
    // for it.
    ASSERT_TRUE(test::waitFor([&] { return !window->isVisible(); }));
    EXPECT_FALSE(window->closedBeforeSession());
}

// A server that sends no further update would never trigger the termination message, so a second
// close must get the user out without waiting for it.
TEST_F(LumikonWindowTest, SecondCloseWhileEndingClosesWithoutQuestion) {
    auto window = connectedWindow();
    test::answerNextBox(QMessageBox::Ok);
    window->close();
    // Checked with ASSERT, since a window already closed here would make the second close
    // meaningless.
    ASSERT_TRUE(window->isVisible());
    window->close();
    EXPECT_FALSE(window->isVisible());
}

// The box says which server failed and why, with advice for that kind of
// failure, and the viewer ends with a code of its own: the console that
// started it reads 2 as a missing key file. A refused host key ends the
// attempts at once, with the tunnel's reason. The SSH server's address is
// named as the SSH server's, never as the KVM server's.
TEST_F(LumikonWindowTest, FirstConnectionFailureIsReportedAndEndsWithTheFailedConnectionCode) {
    // This test needs a real SSH server, so it is skipped where none is installed.
    if (!platformtest::SshdPeer::available()) GTEST_SKIP() << "OpenSSH is not installed";
    const std::filesystem::path dir = platformtest::makeTempFolder("firstconnection");
    // No tunnel to the KVM server's port: the channel is refused.
    platformtest::SshdPeer sshd(dir, "PermitOpen 127.0.0.1:1\n");
    ASSERT_TRUE(sshd.ready()) << sshd.log();
    // Holds the server's real host key. It is read once, so that a row can empty the file and a
    // later row can put it back.
    const std::string knownHosts = platformtest::readText(dir / ".ssh" / "known_hosts");
    // A well-formed key pair that the server has not been told to accept, made without a
    // passphrase so that nothing asks for one.
    ASSERT_EQ(platformtest::runShell("ssh-keygen -q -t ed25519 -N '' -f " + (dir / "stranger").string() +
                                     " >/dev/null 2>&1"),
              0);
    // Each row breaks the connection one step later than the row before: no listener, an unknown
    // host, a refused key, and last a refused channel after a successful login.
    struct FailureCase {
        const char* name;
        quint16 port;
        bool hostKnown;
        std::string key;
        QString informative;
        QString advice;
        // Attempts made after the first one. A refused host key allows none, since trying again
        // could not change the answer; the other failures get one.
        int reconnects;
    };
    const QString at = QStringLiteral("127.0.0.1:%1").arg(sshd.port());
    const QString user = QString::fromStdString(sshd.userName());
    const FailureCase rows[] = {
        {.name = "nothing listens", .port = 1, .hostKnown = true, .key = "user",
         .informative = QStringLiteral("The SSH connection to 127.0.0.1:1 failed: Connection refused.\n"),
         .advice = QStringLiteral("Check the address and port, and that the managed system's SSH server is running."),
         .reconnects = 1},
        {.name = "unknown host key", .port = sshd.port(), .hostKnown = false, .key = "user",
         .informative = QStringLiteral("host key of %1 is not known").arg(at), .advice = {}, .reconnects = 0},
        {.name = "key refused", .port = sshd.port(), .hostKnown = true, .key = "stranger",
         .informative = QStringLiteral("The SSH server at %1 refused the key of user %2").arg(at, user),
         .advice = QStringLiteral("Check the key file and the user name, and that the managed system accepts this "
                                  "key."),
         .reconnects = 1},
        {.name = "no tunnel to the KVM server", .port = sshd.port(), .hostKnown = true, .key = "user",
         .informative = QStringLiteral("The SSH server at %1 opened no tunnel to the KVM server").arg(at),
         .advice = QStringLiteral("Check that a VNC host is running there."), .reconnects = 1},
    };
    for (const FailureCase& row : rows) {
        SCOPED_TRACE(row.name);
        // Written before the session starts, as the tunnel checks the host key against this file
        // while connecting.
        platformtest::writeText(dir / ".ssh" / "known_hosts", row.hostKnown ? knownHosts : "");
        Lumikon window(9);
        SessionValues session;
        session.host = QStringLiteral("127.0.0.1");
        session.port = row.port;
        session.user = user;
        // The row's key is the name of a file in the test's folder, either the accepted user key
        // or the stranger made above.
        session.keyPath = QString::fromStdString((dir / row.key).string());
        window.startSession(session);
        window.show();
        // The desktop is gone once the loop has ended: count while the box is decided.
        int reconnects = -1;
        QObject::connect(window.desktop(), &RfbServerDesktop::disconnectedFromServer, [&] {
            reconnects = window.desktop()->client()->reconnectAttemptCount();
        });
        // Has to be in place before exec(), because the box opens from inside the event loop.
        auto seen = test::answerNextBox(QMessageBox::Ok);
        // The tunnel ends after its start delay.
        const int code = QApplication::exec();
        EXPECT_EQ(code, kConnectionFailedExitCode);
        // The two codes must stay apart, or the console would report a missing key file for a
        // failed connection.
        EXPECT_NE(code, kKeyFileMissingExitCode);
        EXPECT_EQ(seen->title, QStringLiteral("Unable to connect to VNC host 127.0.0.1:%1.").arg(row.port));
        EXPECT_EQ(seen->text, QStringLiteral("Unable to connect to host"));
        // Beginning and end are compared separately, since what stands between them can vary with
        // the library's own wording of the failure.
        EXPECT_TRUE(seen->informative.startsWith(row.informative)) << seen->informative.toStdString();
        EXPECT_TRUE(seen->informative.endsWith(row.advice)) << seen->informative.toStdString();
        EXPECT_FALSE(seen->informative.contains(QStringLiteral("KVM server at"))) << seen->informative.toStdString();
        EXPECT_EQ(reconnects, row.reconnects);
    }
}

TEST_F(LumikonWindowTest, CaptureWritesAPngUnderThePicturesFolder) {
    QTemporaryDir home;
    // Both variables steer QStandardPaths: the pictures folder lies under HOME unless a user-dirs
    // file in the configuration folder names another, and the temporary one has no such file.
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    auto window = connectedWindow();
    auto seen = test::answerNextBox(QMessageBox::Ok);
    // Emitted directly in place of a click. The slot opens a box, so control returns here after it
    // has been answered and the picture is on disk.
    emit window->toolBar()->captureScreen();
    const QString path = window->lastCapturePath();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) +
                           QStringLiteral("/NorvexKVMScreenShot");
    EXPECT_TRUE(path.startsWith(folder + QStringLiteral("/Lumikon_"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".png")));
    // The file is read back and decoded, which proves a whole picture and not just a name.
    EXPECT_EQ(QImage(path).size(), window->desktop()->size());
    EXPECT_EQ(seen->text, QStringLiteral("The Screen Shot is captured in ") + path);
    // The mask keeps the read bits of group and others, and both have to be clear.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0)
        << "a picture of the console is its user's only";
}

// The picture's name can be foreseen (the second it is taken): a link put
// there is replaced, never followed, and what it led to is left as it was.
TEST_F(LumikonWindowTest, CaptureNeverFollowsALinkAtItsName) {
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) +
                           QStringLiteral("/NorvexKVMScreenShot");
    // The folder is made here because the links have to lie in it before the capture runs.
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString victim = home.filePath(QStringLiteral("victim.txt"));
    {
        QFile file(victim);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("the user's own text");
    }
    // The window is connected before the time is read, so a slow start does not use up the seconds
    // the links cover.
    auto window = connectedWindow();
    const QDateTime now = QDateTime::currentDateTime();
    // The capture's second is not known beforehand, so a link is laid for each of the next 30,
    // beginning with the current one.
    for (int second = 0; second < 30; ++second) {
        const QString name = QStringLiteral("Lumikon_%1.png")
                                 .arg(now.addSecs(second).toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
        ASSERT_TRUE(QFile::link(victim, QDir(folder).filePath(name)));
    }
    auto seen = test::answerNextBox(QMessageBox::Ok);
    emit window->toolBar()->captureScreen();
    const QString path = window->lastCapturePath();
    // An empty path would satisfy the link check below without a picture having been taken.
    ASSERT_FALSE(path.isEmpty());
    // The name now belongs to a regular file: the link itself was replaced.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(QImage(path).size(), window->desktop()->size());
    QFile file(victim);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // A capture written through the link would have put PNG data here.
    EXPECT_EQ(file.readAll(), QByteArray("the user's own text"));
}

TEST_F(LumikonWindowTest, ConnectionInformationShowsWhatWasNegotiated) {
    Lumikon before(9);
    // The dialog has to open without a client too, leaving out what has not been negotiated.
    before.onshowConnectionInfo();
    ConnectionInfo* empty = before.connectionInfo();
    EXPECT_EQ(empty->windowTitle(), QStringLiteral("About"));
    EXPECT_TRUE(valueOf(empty, "lblEncodingValue").isEmpty());
    // The version is the viewer's own, so it shows even without a connection and changes with the
    // program.
    EXPECT_EQ(valueOf(empty, "lblVersionValue"), QStringLiteral("4.0.0.397.a42327b"));

    // Before any rectangle: the encoding asked for at start.
    for (const auto& [encoding, text] : {std::pair{9, "Ultra - LZ4 Encoding"}, std::pair{50, "Video Encoding"}}) {
        auto window = connectedWindow(encoding);
        window->onshowConnectionInfo();
        ConnectionInfo* info = window->connectionInfo();
        EXPECT_EQ(valueOf(info, "lblEncodingValue"), QString::fromLatin1(text));
        EXPECT_EQ(valueOf(info, "lblProtocolValue"), QStringLiteral("RFB 003.008"));
        EXPECT_EQ(valueOf(info, "lblPixelValue"), QStringLiteral("32 Bits Per Pixel"));
        EXPECT_EQ(valueOf(info, "lblResolutionValue"), QStringLiteral("64 x 48"));
        // The doubled l belongs to the label's name, by which it is looked up. The value is the
        // server's name with the compression prefix removed.
        EXPECT_EQ(valueOf(info, "lbllServerValue"), QStringLiteral("kvm-desktop"));
    }
}

// The server chooses the encoding: the dialog names the rectangles' own, and
// a new connection starts over.
TEST_F(LumikonWindowTest, ConnectionInformationNamesTheEncodingsTheRectanglesCameIn) {
    auto window = connectedWindow(9);
    RfbServerDesktop* desktop = window->desktop();
    // Plays a server that sends one update with a single 4 x 4 rectangle; the payload has to match
    // the encoding given.
    const auto send = [&](qint32 encoding, const QByteArray& payload) {
        QByteArray update = test::updateHeader(1);
        update.append(test::rectangleBytes(0, 0, 4, 4, encoding, payload));
        desktop->client()->processInput(update.constData(), update.size());
    };
    // The dialog is opened again for each reading, since its labels are filled from the client at
    // that moment.
    const auto shown = [&] {
        window->onshowConnectionInfo();
        return valueOf(window->connectionInfo(), "lblEncodingValue");
    };
    send(0, test::solidPixels(4, 4, 0x123456));
    EXPECT_EQ(shown(), QStringLiteral("Raw Encoding"));
    // The payload has to be real LZ4, the compression agreed in the handshake, or the rectangle
    // could not be decoded.
    send(9, test::lz4Compress(test::solidPixels(4, 4, 0x654321)));
    send(0, test::solidPixels(4, 4, 0x123456));
    // Raw came first and came twice, yet it is named once: a repeated encoding keeps its first
    // place.
    EXPECT_EQ(shown(), QStringLiteral("Raw, Ultra - LZ4 Encoding"));

    // Puts the same client back to the start of the protocol, as a reconnect would, so that it can
    // read a second handshake.
    desktop->client()->resetProtocol();
    const QByteArray again = test::handshake38(64, 48, QStringLiteral("LZ4#kvm-desktop"));
    desktop->client()->processInput(again.constData(), again.size());
    // What the earlier connection received is forgotten, and the encoding asked for, 9, is shown
    // again.
    EXPECT_EQ(shown(), QStringLiteral("Ultra - LZ4 Encoding"));
}

TEST(ConnectionServerTextTest, AddressThenAddressInNameThenName) {
    // A known address wins over one in the name. Without it an address is picked out of the name's
    // words, and failing that the whole name is used.
    EXPECT_EQ(connectionServerText(QStringLiteral("10.0.0.1"), QStringLiteral("desk 192.0.2.1")),
              QStringLiteral("10.0.0.1"));
    EXPECT_EQ(connectionServerText(QString(), QStringLiteral("desk 192.0.2.1 x")), QStringLiteral("192.0.2.1"));
    EXPECT_EQ(connectionServerText(QString(), QStringLiteral("desk")), QStringLiteral("desk"));
}

TEST_F(LumikonWindowTest, TextBoxSendsOnOkOnlyAndStartsEmpty) {
    auto window = connectedWindow();
    window->onshowTextBoxInput();
    TextBoxInput* box = window->textBoxInput();
    EXPECT_EQ(box->windowTitle(), QStringLiteral("Text Box Input"));
    QSignalSpy sent(box, &TextBoxInput::sendText);
    // This text must never be sent: Cancel drops it and clears the field for the next time.
    box->textEdit()->setPlainText(QStringLiteral("never"));
    box->buttonBox()->button(QDialogButtonBox::Cancel)->click();
    EXPECT_EQ(sent.size(), 0);
    EXPECT_TRUE(box->textEdit()->toPlainText().isEmpty());
    box->textEdit()->setPlainText(QStringLiteral("ab"));
    box->buttonBox()->button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.front().front().toString(), QStringLiteral("ab"));
    // Two characters, each pressed and released, make four key events on the wire.
    EXPECT_EQ(test::keyEvents(transport->take()).size(), 4u);
    // A second Ok shows that sending clears the field as well: the signal comes again, now with
    // empty text.
    box->buttonBox()->button(QDialogButtonBox::Ok)->click();
    ASSERT_EQ(sent.size(), 2);
    EXPECT_TRUE(sent.back().front().toString().isEmpty());
}

TEST_F(LumikonWindowTest, ToolbarKeysWaitForTheDesktopAndCtrlAltDelAsksFirst) {
    Lumikon idle(9);
    idle.toolBar()->setConnected(true);  // the items are enabled, the desktop has not started
    QSignalSpy idleKeys(idle.toolBar(), &RemoteToolBar::sendSpecialKeys);
    // The item is enabled and fires, but no signal may follow while the desktop has not started.
    idle.toolBar()->functionKeysMenu()->actions().front()->trigger();
    auto asked = test::answerNextBox(QMessageBox::Ok);
    idle.toolBar()->ctrlAltDelAction()->trigger();
    // The question still appears, so the desktop's state is checked apart from it, and even an Ok
    // sends nothing.
    EXPECT_TRUE(asked->shown);
    EXPECT_EQ(idleKeys.size(), 0);

    auto window = connectedWindow();
    RemoteToolBar* bar = window->toolBar();
    QSignalSpy keys(bar, &RemoteToolBar::sendSpecialKeys);
    // Cancel first: the refused question must add nothing to the signals counted further down.
    auto cancelled = test::answerNextBox(QMessageBox::Cancel);
    bar->ctrlAltDelAction()->trigger();
    EXPECT_EQ(cancelled->text, QStringLiteral("Do you want to send Ctrl + Alt + Del?"));
    EXPECT_EQ(keys.size(), 0);
    test::answerNextBox(QMessageBox::Ok);
    bar->ctrlAltDelAction()->trigger();
    // The menu starts with F1 at index 0, so index 11 is F12.
    bar->functionKeysMenu()->actions().at(11)->trigger();
    const QList<QAction*> others = bar->otherKeysMenu()->actions();
    others.back()->trigger();  // Alt+F4
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys[0].front().value<SpecialKeyCodes>(), SpecialKeyCodes::CtrlAltDel);
    EXPECT_EQ(keys[1].front().value<SpecialKeyCodes>(), SpecialKeyCodes::F12);
    EXPECT_EQ(keys[2].front().value<SpecialKeyCodes>(), SpecialKeyCodes::AltF4);
    // The window passes them on to the desktop: Ctrl+Alt+Del, F12, Alt+F4.
    EXPECT_EQ(test::keyEvents(transport->take()).size(), 6u + 2u + 4u);
}

TEST_F(LumikonWindowTest, ToolbarPinsAndFollowsTheConnection) {
    Lumikon window(9);
    RemoteToolBar* bar = window.toolBar();
    EXPECT_FALSE(bar->ctrlAltDelAction()->isEnabled());
    EXPECT_FALSE(bar->functionKeysButton()->isEnabled());
    // Set by hand: the toolbar follows this call alone and needs no desktop to enable its items.
    bar->setConnected(true);
    EXPECT_TRUE(bar->ctrlAltDelAction()->isEnabled());
    EXPECT_TRUE(bar->otherKeysButton()->isEnabled());
    EXPECT_EQ(bar->pinAction()->toolTip(), QStringLiteral("Unpin the menu bar"));
    // The bar starts pinned, and one action toggles both ways; its tooltip names what the next
    // click will do.
    bar->pinAction()->trigger();
    EXPECT_LT(bar->windowOpacity(), 0.05);  // nearly transparent, as the platform rounds it
    EXPECT_TRUE(bar->isAutoHide());
    EXPECT_EQ(bar->pinAction()->toolTip(), QStringLiteral("Pin the menu bar"));
    bar->pinAction()->trigger();
    EXPECT_DOUBLE_EQ(bar->windowOpacity(), 1.0);
    EXPECT_FALSE(bar->isAutoHide());
}

}  // namespace
}  // namespace lumikon
