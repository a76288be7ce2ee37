/*
 * Holds the remote desktop widget and its floating tool bar, and steers a KVM session from the
 * start of its tunnel to the exit code. startSession hands the settings to the desktop, whose
 * signals come back as onClientConnectionComplete or ondisconnectedFromServer. Three flags decide
 * what a close or a disconnect means: awaitingFirstConnection_, closing_ and closedBeforeSession_.
 * Closing a live session takes two passes through closeEvent, with the server's termination
 * between them. The desktop is deleted when the application quits, before the window itself, so
 * several methods test desktop_ for null.
 */
#include "viewer/app/LumikonWindow.h"

#include <QAction>
#include <QIcon>
#include <algorithm>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QMessageBox>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QStandardPaths>
#include <cstdio>

#include "platform/OwnerOnlyFile.h"
#include "viewer/app/ConnectionFailureText.h"
#include "viewer/app/ConnectionInfo.h"
#include "viewer/app/EncodingNames.h"
#include "viewer/app/RemoteToolBar.h"
#include "viewer/app/RfbServerDesktop.h"
#include "viewer/app/TextBoxInput.h"
#include "viewer/app/ViewerVersion.h"
#include "viewer/rfb/QRfbClient.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {
// The port on the target that the tunnel's channel leads to: the KVM server.
constexpr std::uint16_t kKvmServerPort = 5900;
// Below this excess of the framebuffer over the screen the window leaves
// room for the desktop's task bar.
constexpr int kTallFramebufferExcess = 60;
constexpr int kTaskBarRoom = 100;
}  // namespace

Lumikon::Lumikon(qint32 encoding, QWidget* parent) : QMainWindow(parent, Qt::WindowFlags()), encoding_(encoding) {
    sshConf_.port = 22;
    sshConf_.forwardPort = kKvmServerPort;
    setupUi();
    rfbLogInfo(QStringLiteral("Show KVM session will resume shortly message"));
    desktop_->hide();
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/VNCImages/appicon-gradient.svg")));
    connect(desktop_, &RfbServerDesktop::clientConnectionComplete, this, &Lumikon::onClientConnectionComplete);
    connect(desktop_, &RfbServerDesktop::disconnectedFromServer, this, &Lumikon::ondisconnectedFromServer);
    // Deletes the desktop when the event loop ends; the window outlives that, as it stands on the
    // stack of the function that runs the loop.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Lumikon::closeAndQuitApp);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) screenGeometry_ = screen->geometry();
    connectToolBar();
    // Needs both the desktop and the tool bar, so it follows setupUi and connectToolBar; a value
    // other than 0 means hide.
    onShoworHideControl(2);
}

Lumikon::~Lumikon() {
    delete toolBar_;
    // Nulled because moveEvent and resizeEvent test this pointer.
    toolBar_ = nullptr;
    delete connectionInfo_;
    connectionInfo_ = nullptr;
}

void Lumikon::setupUi() {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("LumikonClass"));
    // Holds only until the first connection, when sizeToFramebuffer fits the window to the remote
    // screen.
    resize(1200, 1000);
    setFocusPolicy(Qt::StrongFocus);
    auto* action1 = new QAction(this);
    action1->setObjectName(QStringLiteral("actionAction1"));
    action1->setCheckable(true);
    action1->setText(QStringLiteral("Action1"));
    auto* action2 = new QAction(this);
    action2->setObjectName(QStringLiteral("actionAction2"));
    action2->setText(QStringLiteral("Action2"));
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto* grid = new QGridLayout(central);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    // Without margins the desktop fills the central widget, so a window sized to the framebuffer
    // shows it without a border.
    grid->setContentsMargins(0, 0, 0, 0);
    desktop_ = new RfbServerDesktop(central);
    desktop_->setObjectName(QStringLiteral("RfbServerDesktopCtrl"));
    grid->addWidget(desktop_, 0, 0, 1, 1);
    setCentralWidget(central);
    setWindowTitle(QStringLiteral("Lumikon"));
}

void Lumikon::connectToolBar() {
    delete toolBar_;
    toolBar_ = new RemoteToolBar(tr("ViewerToolBar"), this);
    addToolBar(toolBar_);
    toolBar_->setAllowedAreas(Qt::NoToolBarArea);
    toolBar_->setOrientation(Qt::Horizontal);
    // Makes the tool bar a top-level window, placed in screen coordinates; moveEvent and
    // resizeEvent therefore have to carry it along. Changing the flags also hides it, and
    // moveToolBarToTopCentre shows it again.
    toolBar_->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    toolBar_->setOffsets(toolbarMargin_, toolbarTopOffset_);
    // Queued, so that the bar is centred after the resize event that emitted the signal has been
    // handled, not in the middle of it.
    connect(this, &Lumikon::setToolbarPosition, this, &Lumikon::moveToolBarToTopCentre, Qt::QueuedConnection);
    connect(toolBar_, &RemoteToolBar::sendSpecialKeys, desktop_, &RfbServerDesktop::sendSpecialKeys);
    connect(toolBar_, &RemoteToolBar::captureScreen, this, &Lumikon::onCaptureScreen);
    connect(toolBar_, &RemoteToolBar::showConnectionInfo, this, &Lumikon::onshowConnectionInfo);
    connect(toolBar_, &RemoteToolBar::showTextBoxInput, this, &Lumikon::onshowTextBoxInput);
}

void Lumikon::startSession(const SessionValues& session) {
    // Kept for the title of the failure box, which ondisconnectedFromServer may show long after
    // this call.
    failureHost_ = session.host;
    failurePort_ = session.port;
    if (session.noSsh) {
        rfbLogInfo(QStringLiteral("Launching in NoSSH mode."));
        return;
    }
    if (session.relayed) relay_ = session.relay;
    sshConf_.host = session.host.toStdString();
    sshConf_.port = session.port;
    sshConf_.user = session.user.toStdString();
    sshConf_.privateKeyFile = session.keyPath.toStdString();
    sshConf_.clientCert = session.certificate;
    sshConf_.clientKey = session.signerKey;
    sshConf_.authMode = session.authMode;
    sshConf_.traceMode = 1;
    // The settings must be complete by now. The forward port comes from the constructor, and
    // relay_ keeps its initial value when the session is not relayed.
    desktop_->startClient(sshConf_, veskRelaySettings(relay_));
}

QString Lumikon::encodingName() const {
    const QList<qint32> received = desktop_ != nullptr ? desktop_->receivedEncodings() : QList<qint32>();
    return encodingNames(received, encoding_, compressionType_, videoCodecName());
}

QString Lumikon::resolutionText() const { return desktop_ != nullptr ? desktop_->resolutionText() : QString(); }

bool Lumikon::isDesktopInitialised() const { return desktop_ != nullptr && desktop_->isInitialised(); }

void Lumikon::onClientConnectionComplete(qint32 framebufferwidth, qint32 framebufferHeight, qint32 bitsPerPixel,
                                         QString snameofServer, QString strIPAddress, QString strProtocolversion,
                                         QString strCompressionType, QString strTrueColor) {
    // Bytes already on their way when the user closed: the close stands.
    if (closedBeforeSession_) return;
    if (QRfbClient* client = desktop_->client()) {
        // A unique connection, so that a further completion on the same client does not make the
        // slot run twice per signal.
        connect(client, &QRfbClient::sendShowOrHideControl, this, &Lumikon::onShoworHideControl,
                Qt::UniqueConnection);
        // Second half of a close that closeEvent put off: closing_ is already true by then, so
        // this close() passes without another question.
        connect(client, &QRfbClient::userTerminationCompleted, this, [this] {
            rfbLogInfo(QStringLiteral("userTerminationCompleted received, closing main window."));
            close();
        });
    }
    ipAddress_ = strIPAddress;
    windowTitleText_ = QStringLiteral("%1: %2").arg(QString::fromLatin1(kViewerTitle), ipAddress_);
    setWindowTitle(windowTitleText_);
    protocolVersion_ = strProtocolversion;
    compressionType_ = strCompressionType;
    trueColor_ = strTrueColor;
    serverName_ = snameofServer;
    bitsPerPixel_ = bitsPerPixel;
    // From here on a disconnect no longer counts as a failed first connection, and unless the user
    // is closing it leaves the window open.
    awaitingFirstConnection_ = false;
    sizeToFramebuffer(framebufferwidth, framebufferHeight);
    toolBar_->setConnected(true);
    desktop_->setFocus(Qt::OtherFocusReason);
    // The grab sends key events to the desktop whichever widget has the focus; code that opens a
    // dialog for typing or answering has to release it first.
    desktop_->grabKeyboard();
    rfbLogInfo(QStringLiteral("Connection Complete"));
}

// On a screen 1080 high, a framebuffer of 1024 keeps its height, 1080 to 1139 gives 980, and 1140
// or more gives the full 1080.
int windowHeightFor(int framebufferHeight, int screenHeight) {
    if (framebufferHeight < screenHeight) return framebufferHeight;
    return framebufferHeight - screenHeight < kTallFramebufferExcess ? screenHeight - kTaskBarRoom : screenHeight;
}

void Lumikon::sizeToFramebuffer(int width, int height) {
    resize(width, windowHeightFor(height, screenGeometry_.height()));
}

// Zero shows the desktop, other values hide it. One call with zero does one step: on a hidden
// desktop it only shows it, and the tool bar is set to connected by a further zero or by
// onClientConnectionComplete.
void Lumikon::onShoworHideControl(qint8 iconnStatus) {
    if (iconnStatus == 0) {
        if (desktop_->isHidden()) {
            desktop_->show();
            rfbLogInfo(QStringLiteral("Hide KVM session will resume shortly message"));
            repaint();
        } else if (!toolBar_->isConnected()) {
            toolBar_->setConnected(true);
        }
        return;
    }
    // isVisible is also false while the window itself is not shown, so this branch does nothing
    // during construction, where the desktop is hidden directly.
    if (desktop_->isVisible()) {
        desktop_->hide();
        rfbLogInfo(QStringLiteral("Show KVM session will resume shortly message"));
        repaint();
    }
    if (toolBar_->isConnected()) {
        toolBar_->setConnected(false);
        toolBar_->repaint();
    }
}

// Tells closeEvent whether a server is there to be asked for termination. A hidden desktop counts
// as not live, even with its connection up.
bool Lumikon::sessionIsLive() const {
    if (desktop_ == nullptr || !desktop_->isInitialised() || !desktop_->isVisible()) return false;
    // Between a lost connection and the next one no message reaches the server.
    const QRfbClient* client = desktop_->client();
    return client != nullptr && client->connection() && client->connection()->isConnected();
}

void Lumikon::endBeforeSession() {
    // Set before the tunnel is stopped, so that a disconnect or a late completion caused or
    // overtaken by the stop finds the flag and returns early.
    closedBeforeSession_ = true;
    rfbLogInfo(QStringLiteral("User has closed the viewer before the KVM session began."));
    // Also a tunnel in the middle of its connect: the session must not begin
    // behind the user's close.
    if (QRfbClient* client = desktop_ != nullptr ? desktop_->client() : nullptr) client->stopSSHThread();
}

void Lumikon::closeEvent(QCloseEvent* event) {
    // The pass after a confirmed close: the question has been answered, so the event goes straight
    // to the base class.
    if (closing_) {
        QMainWindow::closeEvent(event);
        return;
    }
    const bool live = sessionIsLive();
    // Without this the desktop would keep the key presses meant for the question box.
    if (desktop_ != nullptr) desktop_->releaseKeyboard();
    const QMessageBox::StandardButton confirm = live ? QMessageBox::Ok : QMessageBox::Yes;
    QMessageBox question(QMessageBox::Information, QString::fromLatin1(kViewerTitle),
                         QStringLiteral("Do you want to end the KVM session?"), confirm | QMessageBox::Cancel,
                         this);
    const int answer = question.exec();
    // exec() ran its own event loop, in which the application may have quit and the desktop been
    // deleted; hence the fresh null test.
    if (desktop_ != nullptr) desktop_->grabKeyboard();
    if (answer != confirm) {
        event->ignore();
        return;
    }
    // Set before termination is requested, so that a disconnect arriving from now on ends the
    // application instead of being ignored.
    closing_ = true;
    // The question waited for the user: the session may have begun, or its
    // connection gone, meanwhile.
    if (sessionIsLive()) {
        rfbLogInfo(QStringLiteral("User has chosen to end KVM session (waiting for termination)."));
        // The event is ignored to keep the window alive while the server finishes;
        // userTerminationCompleted then closes it, or a disconnect exits the application.
        desktop_->initUserTermination(1);
        event->ignore();
        return;
    }
    if (awaitingFirstConnection_) endBeforeSession();
    rfbLogInfo(QStringLiteral("User has chosen to close KVM session"));
    if (desktop_ != nullptr) desktop_->releaseKeyboard();
    event->accept();
}

void Lumikon::closeAndQuitApp() {
    delete desktop_;
    desktop_ = nullptr;
}

void Lumikon::ondisconnectedFromServer() {
    if (desktop_ != nullptr) desktop_->releaseKeyboard();
    // A failure that was on its way when the user closed: the close stands.
    if (closedBeforeSession_) return;
    // A running session that drops while the user is not closing ends here: no box, no exit, and
    // the window waits for the next connection.
    if (!closing_ && !awaitingFirstConnection_) return;
    // Copied because the box below runs an event loop in which the member could change; the exit
    // code must match the failure that was reported.
    const bool neverConnected = awaitingFirstConnection_;
    if (neverConnected) {
        auto* box = new QMessageBox;
        box->setParent(this, Qt::Dialog);
        // The box deletes itself once closed, so it must not be touched after exec().
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->setWindowTitle(QStringLiteral("Unable to connect to VNC host %1:%2.").arg(failureHost_).arg(failurePort_));
        const ConnectionFailureText failure =
            desktop_ != nullptr ? desktop_->connectionFailure() : ConnectionFailureText{};
        if (failure.reason.isEmpty()) {
            box->setText(QStringLiteral("Unable to connect to VNC host."));
            box->setInformativeText(QStringLiteral("Check that a VNC host is running there."));
        } else {
            box->setText(QStringLiteral("Unable to connect to host"));
            // The reason "Timed out" with the advice "Try again" reads "Timed out." and, on the
            // next line, "Try again"; without advice only the first line is left.
            box->setInformativeText(failure.advice.isEmpty() ? failure.reason + QLatin1Char('.')
                                                             : failure.reason + QStringLiteral(".\n") + failure.advice);
        }
        // The console that started the viewer reads why, not only the code.
        std::fputs(failureConsoleLine(box->informativeText()).c_str(), stderr);
        // Flushed here because exec() below blocks until the user answers, and the console should
        // not have to wait for that.
        std::fflush(stderr);
        box->setIcon(QMessageBox::Warning);
        box->setStandardButtons(QMessageBox::Ok);
        box->setWindowFlags(box->windowFlags() | Qt::Dialog | Qt::WindowTitleHint);
        box->adjustSize();
        box->exec();
    }
    rfbLogInfo(QStringLiteral("Closing Viewer."));
    // Only asks the event loop to end, so the next line still runs and the desktop is deleted
    // later, at aboutToQuit.
    QCoreApplication::exit(neverConnected ? kConnectionFailedExitCode : 0);
    if (neverConnected) onShoworHideControl(2);
}

void Lumikon::onCaptureScreen() {
    const QString fileName =
        captureFilePrefix_ + QStringLiteral("_%1.png").arg(QDateTime::currentDateTime().toString(
                                 QStringLiteral("yyyy-MM-dd_HH-mm-ss")));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation) +
                           QDir::separator() + captureFolderName_;
    if (!QDir(folder).exists()) QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(fileName);
    // Written under the rules of every file we write (OwnerOnlyFile.h): the
    // name can be foreseen, and a link or another user's FIFO put there must
    // not lead the console's picture elsewhere.
    QByteArray png;
    QBuffer buffer(&png);
    // The picture is encoded in memory first, so a failed grab or encoding leaves no partial file
    // behind.
    if (!buffer.open(QIODevice::WriteOnly) || !desktop_->grab().save(&buffer, "PNG")) return;
    const QByteArray name = QFile::encodeName(path);
    // On failure no box appears and lastCapturePath_ still names the previous capture.
    if (platform::writeOwnerOnlyFile(name.constData(), std::string_view(png.constData(), png.size())) != 0) return;
    lastCapturePath_ = path;
    QMessageBox box;
    box.setWindowTitle(QString::fromLatin1(kViewerTitle));
    box.setParent(this, Qt::Dialog);
    box.setIcon(QMessageBox::Information);
    box.setText(QStringLiteral("The Screen Shot is captured in ") + path);
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowFlags(box.windowFlags() | Qt::Dialog | Qt::WindowTitleHint);
    box.exec();
}

void Lumikon::moveToolBarToTopCentre() {
    // Comes first because the centring uses the width: with the frame at x 100, a client 1200 wide
    // and a bar 300 wide, the bar goes to 100 + 600 - 150 = 550.
    toolBar_->adjustSize();
    const QRect client = geometry();
    toolBar_->move(frameGeometry().x() + client.width() / 2 - toolBar_->width() / 2, client.y());
    toolBar_->show();
}

void Lumikon::moveEvent(QMoveEvent* event) {
    if (toolBar_ != nullptr) {
        // Shifts the bar by as much as the window moved, which keeps its horizontal offset: a
        // window going from x 100 to 140 takes a bar at 550 to 590. Vertically it is pinned to the
        // top of the client area.
        toolBar_->move(toolBar_->x() + event->pos().x() - event->oldPos().x(), geometry().y());
        toolBar_->adjustSize();
    }
    QMainWindow::moveEvent(event);
}

void Lumikon::resizeEvent(QResizeEvent* event) {
    if (toolBar_ != nullptr) {
        const int left = x() + toolbarMargin_;
        const int right = x() + event->size().width() - toolBar_->width() - toolbarMargin_;
        // Keeps the bar between both margins; if the window is too narrow for that, the left
        // margin wins. The signal below then centres the bar once the event is done.
        toolBar_->move(std::max(left, std::min(toolBar_->x(), right)), y() + toolbarTopOffset_);
        emit setToolbarPosition();
    }
    QMainWindow::resizeEvent(event);
}

void Lumikon::onshowConnectionInfo() {
    // The dialog is made once and kept, so a repeated request has to refresh its values before it
    // is shown.
    if (connectionInfo_ != nullptr)
        connectionInfo_->refresh();
    else
        connectionInfo_ = new ConnectionInfo(this);
    connectionInfo_->show();
}

void Lumikon::onshowTextBoxInput() {
    // Created and connected only once; connecting on each request would send the same text several
    // times.
    if (textBoxInput_ == nullptr) {
        textBoxInput_ = new TextBoxInput(this);
        connect(textBoxInput_, &TextBoxInput::sendText, desktop_, &RfbServerDesktop::onSendText);
    }
    // The desktop's keyboard grab would otherwise swallow what the user types into the text box.
    desktop_->releaseKeyboard();
    textBoxInput_->setWindowTitle(QStringLiteral("Text Box Input"));
    textBoxInput_->show();
}

}  // namespace lumikon
