/*
 * Shows the remote desktop and sends local input back. The client's signals drive the picture:
 * onInitialization makes a black framebuffer_ and then sets initialised_, onVncUpdate draws
 * rectangles into it, and paintEvent stretches it over the widget. Keyboard and pointer input is
 * dropped until initialised_ is set; after that it leaves through write, keys directly and pointer
 * messages by way of scheduler_. attachClient has to come before anything can be sent or received.
 * If the tunnel ends before a first session, onTunnelEnded records the cause and reports it.
 */
#include "viewer/app/RfbServerDesktop.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QMetaType>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include "viewer/app/InputMessages.h"
#include "viewer/rfb/QRfbClient.h"
#include "viewer/rfb/QRfbEncodedRectangle.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

RfbServerDesktop::RfbServerDesktop(QWidget* parent)
    : QWidget(parent), scheduler_([this](const QByteArray& message) { write(message); }) {
    setupUi();
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    qRegisterMetaType<QRfbEncodedRectangle*>("QRfbEncodedRectangle*");
}

void RfbServerDesktop::setupUi() {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("RFBServerDesktopClass"));
    resize(600, 400);
    gridLayout_ = new QGridLayout(this);
    gridLayout_->setObjectName(QStringLiteral("gridLayout"));
    gridLayout_->setContentsMargins(0, 0, 0, 0);
    gridLayout_->setSpacing(0);
    setWindowTitle(QStringLiteral("RFBServerDesktop"));
}

RfbServerDesktop::~RfbServerDesktop() {
    releaseKeyboard();
    // Stopped while the members are still whole; they are destroyed after this body.
    if (client_) client_->stopSSHThread();
}

void RfbServerDesktop::startClient(const vantrel::SSHConf& conf, const VeskRelaySettings& relay) {
    target_ = QStringLiteral("%1:%2").arg(QString::fromStdString(conf.host)).arg(conf.port);
    user_ = QString::fromStdString(conf.user);
    // Signals are connected before configure runs, so nothing the client emits from then on is
    // missed.
    attachClient(std::make_unique<QRfbClient>());
    client_->configure(conf, relay);
}

void RfbServerDesktop::attachClient(std::unique_ptr<QRfbClient> client) {
    client_ = std::move(client);
    connect(client_.get(), &QRfbClient::vncUpdate, this, &RfbServerDesktop::onVncUpdate);
    connect(client_.get(), &QRfbClient::Initialization, this, &RfbServerDesktop::onInitialization);
    connect(client_.get(), &QRfbClient::cursorVisibilityChanged, this,
            &RfbServerDesktop::onCursorVisibilityChanged);
    // Queued: the window may run a modal box in answer, which must not sit
    // inside the client's own reconnect step.
    connect(client_.get(), &QRfbClient::tunnelEnded, this, &RfbServerDesktop::onTunnelEnded,
            Qt::QueuedConnection);
}

QString RfbServerDesktop::resolutionText() const {
    if (framebufferWidth_ <= 0 && framebufferHeight_ <= 0) return {};
    return QStringLiteral("%1 x %2").arg(framebufferWidth_).arg(framebufferHeight_);
}

void RfbServerDesktop::initUserTermination(quint8 flag) {
    if (!client_) return;
    client_->setTerminationFlag(flag);
    client_->setTerminationRequested(true);
}

void RfbServerDesktop::onInitialization(qint32 framebufferwidth, qint32 framebufferHeight, qint32 bitsPerPixel,
                                        QString strremoteDesktopname, QString strIPAddress,
                                        QString strTrueColor, QString strCompressionType,
                                        QString strProtocolversion) {
    rfbLogInfo(QStringLiteral("Initialization complete."));
    receivedEncodings_.clear();
    // A new image drops the picture of an earlier session. A size that is not positive gives a
    // null image, which onVncUpdate and paintEvent skip.
    framebuffer_ = QImage(framebufferwidth, framebufferHeight, QImage::Format_RGB32);
    framebuffer_.fill(Qt::black);
    // Directly connected slots run before the lines below, so they see initialised_ and
    // resolutionText as they were; the new size is in the signal's arguments.
    emit clientConnectionComplete(framebufferwidth, framebufferHeight, bitsPerPixel, strremoteDesktopname,
                                  strIPAddress, strProtocolversion, strCompressionType, strTrueColor);
    initialised_ = true;
    framebufferWidth_ = framebufferwidth;
    framebufferHeight_ = framebufferHeight;
}

// Only a connection that never reached a session is reported; a later loss
// is left to the client's reconnects and its show-or-hide status. The report
// says which server failed (the SSH server or the KVM server behind it), why,
// and what to check.
void RfbServerDesktop::onTunnelEnded() {
    // tunnelEnded arrives queued, so several may be waiting: one handled after the session began
    // is ignored, and a recorded reason keeps a second report from following the first.
    if (initialised_ || !connectionFailure_.reason.isEmpty()) return;
    ConnectionFailureFacts facts;
    facts.sshAddress = target_;
    facts.user = user_;
    if (client_) {
        facts.streamRefusal = client_->refusalText();
        facts.handshakeFailure = client_->handshakeFailureText();
        facts.hostKeyRefusal = client_->hostKeyRefusal();
        facts.tunnel = client_->tunnelOutcome();
    }
    connectionFailure_ = describeConnectionFailure(facts);
    // The report ends the program: no further tunnel while its box is up.
    if (client_) client_->stopSSHThread();
    emit disconnectedFromServer();
}

void RfbServerDesktop::onVncUpdate(QRfbEncodedRectangle* rectangle) {
    if (framebuffer_.isNull()) return;
    if (!receivedEncodings_.contains(rectangle->encoding())) receivedEncodings_.append(rectangle->encoding());
    rectangle->draw(&framebuffer_);
    // Asks for a paint instead of painting, so a burst of rectangles can share one paintEvent.
    update();
}

void RfbServerDesktop::paintEvent(QPaintEvent*) {
    if (!client_ || framebuffer_.isNull()) return;
    QPainter painter(this);
    // The aspect ratio is not kept; sendPointer has to undo the same stretch, which is why it
    // passes both sizes to framebufferPoint.
    painter.drawImage(QPoint(0, 0),
                      framebuffer_.scaled(width(), height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void RfbServerDesktop::takeFocus() {
    if (!hasFocus()) setFocus(Qt::OtherFocusReason);
}

// Tab and Shift+Tab belong to the remote system: Qt would spend their
// presses on moving the focus, and only their releases would reach the server.
bool RfbServerDesktop::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void RfbServerDesktop::keyPressEvent(QKeyEvent* event) {
    CLogger::instance().debug(kApplicationName, "Key Pressed");
    if (!initialised_) return;
    takeFocus();
    translateKey(event, true);
}

void RfbServerDesktop::keyReleaseEvent(QKeyEvent* event) {
    if (initialised_) translateKey(event, false);
}

namespace {
// A held key by its scan code, or by its Qt code where the platform gives none.
quint64 heldKeyId(const QKeyEvent& event) {
    // Bit 32 marks a scan code, so it cannot equal a Qt code, which stays within the lower 32
    // bits: scan code 30 gives 0x10000001E, while Qt::Key_A without one gives 0x41.
    if (event.nativeScanCode() != 0) return (quint64{1} << 32) | event.nativeScanCode();
    return static_cast<quint32>(event.key());
}
}  // namespace

// A release must name the keysym its press sent, or the server keeps that key down. Say Shift+A
// was pressed as 'A' and Shift is let go first: the release may now carry the text 'a', but
// heldKeys_ still gives 'A' for that physical key. An auto-repeated press just overwrites its own
// entry and is sent again.
void RfbServerDesktop::translateKey(QKeyEvent* event, bool down) {
    const quint64 id = heldKeyId(*event);
    if (!down) {
        if (const auto held = heldKeys_.find(id); held != heldKeys_.end()) {
            const quint32 keysym = held->second;
            heldKeys_.erase(held);
            sendKeyEvent(keysym, false);
            return;
        }
    }
    // Reached by presses, and by releases with no recorded press, such as a key already down when
    // the session began. A key without a keysym sends nothing and is not recorded.
    const auto keysym = keysymForKey(event->key(), event->text());
    if (!keysym) return;
    if (down) heldKeys_[id] = *keysym;
    sendKeyEvent(*keysym, down);
}

void RfbServerDesktop::sendKeyEvent(quint32 keysym, bool down) {
    CLogger::instance().debug(kApplicationName, "Key event");
    write(keyEventMessage(keysym, down));
}

void RfbServerDesktop::sendSpecialKeys(NorvexViewerGlobals::SpecialKeyCodes keycodes) {
    if (!initialised_) return;
    takeFocus();
    const std::vector<quint32> sequence = specialKeySequence(keycodes);
    if (keycodes == NorvexViewerGlobals::SpecialKeyCodes::CtrlAltDel)
        CLogger::instance().debug(kApplicationName, "Sending Ctrl Alt Del Command.");
    for (const quint32 keysym : sequence) sendKeyEvent(keysym, true);
    // Released in reverse, so that modifiers outlast the key they modify: a sequence of Ctrl, Alt,
    // Del is released as Del, Alt, Ctrl.
    for (auto keysym = sequence.rbegin(); keysym != sequence.rend(); ++keysym) sendKeyEvent(*keysym, false);
}

// Each UTF-16 unit goes out as its own keysym, without modifiers: the
// server types the character itself.
void RfbServerDesktop::onSendText(QString strText) {
    if (!initialised_) return;
    for (const QChar unit : strText) {
        // The text "Hi" becomes four messages: 0x48 down and up, then 0x69 down and up.
        sendKeyEvent(unit.unicode(), true);
        sendKeyEvent(unit.unicode(), false);
    }
}

void RfbServerDesktop::onCursorVisibilityChanged(bool bVisible) {
    // Remembered because leaveEvent restores the normal cursor; enterEvent uses it to hide the
    // cursor again.
    cursorVisible_ = bVisible;
    if (bVisible)
        unsetCursor();
    else
        setCursor(Qt::BlankCursor);
}

namespace {
quint8 desktopButtonMask(Qt::MouseButtons buttons) {
    quint8 mask = 0;
    if (buttons & Qt::LeftButton) mask |= kButtonLeft;
    if (buttons & Qt::MiddleButton) mask |= kButtonMiddle;
    if (buttons & Qt::RightButton) mask |= kButtonRight;
    return mask;
}
}  // namespace

void RfbServerDesktop::mousePressEvent(QMouseEvent* event) {
    if (!initialised_) return;
    takeFocus();
    sendPointer(desktopButtonMask(event->buttons()), event->position());
}

void RfbServerDesktop::mouseReleaseEvent(QMouseEvent* event) {
    // buttons() no longer holds the button just released, so letting go of the last one sends mask
    // 0.
    if (initialised_) sendPointer(desktopButtonMask(event->buttons()), event->position());
}

void RfbServerDesktop::mouseMoveEvent(QMouseEvent* event) {
    if (initialised_) sendPointer(desktopButtonMask(event->buttons()), event->position());
}

void RfbServerDesktop::wheelEvent(QWheelEvent* event) {
    if (!initialised_) return;
    const int delta = event->angleDelta().y();
    // The size of the turn is ignored: 120 and 15 both send kWheelUp once, -120 sends kWheelDown,
    // and a purely sideways turn sends mask 0.
    sendPointer(delta > 0 ? kWheelUp : delta < 0 ? kWheelDown : 0, event->position());
}

void RfbServerDesktop::sendPointer(quint8 buttonMask, QPointF position) {
    const auto point =
        framebufferPoint(position, size(), QSize(framebufferWidth_, framebufferHeight_));
    if (!point) return;
    scheduler_.submit(buttonMask, pointerEventMessage(buttonMask, *point));
}

void RfbServerDesktop::write(const QByteArray& message) {
    if (client_) client_->writeToServer(message);
}

void RfbServerDesktop::enterEvent(QEnterEvent*) {
    if (cursorVisible_)
        unsetCursor();
    else
        setCursor(Qt::BlankCursor);
}

void RfbServerDesktop::leaveEvent(QEvent*) { unsetCursor(); }

}  // namespace lumikon
