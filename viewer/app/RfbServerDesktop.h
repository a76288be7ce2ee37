// The remote desktop in the middle of the viewer's window: owns the RFB
// client, keeps the remote framebuffer as an image and paints it stretched to
// the widget, and turns local keys, pointer, wheel, special keys and typed
// text into RFB KeyEvents and PointerEvents.
#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QWidget>
#include <map>
#include <memory>

#include "redirection/SSHConf.h"
#include "viewer/app/ConnectionFailureText.h"
#include "viewer/app/PointerScheduler.h"
#include "viewer/app/SpecialKeys.h"
#include "viewer/rfb/VeskRelaySettings.h"

class QGridLayout;

namespace lumikon {

class QRfbClient;
class QRfbEncodedRectangle;

class RfbServerDesktop : public QWidget {
    Q_OBJECT
public:
    explicit RfbServerDesktop(QWidget* parent = nullptr);
    ~RfbServerDesktop() override;

    // Makes the client and starts its connection.
    void startClient(const vantrel::SSHConf& conf, const VeskRelaySettings& relay = {});
    // Takes a client whose connection is set up by the caller (startClient's
    // second half).
    void attachClient(std::unique_ptr<QRfbClient> client);
    QRfbClient* client() const { return client_.get(); }

    bool isInitialised() const { return initialised_; }
    // "W x H" of the framebuffer, empty before the session started.
    QString resolutionText() const;
    // The encodings the current connection's rectangles came in, each once,
    // in order of first arrival.
    const QList<qint32>& receivedEncodings() const { return receivedEncodings_; }
    // Why the first connection failed; empty while nothing failed.
    const QString& connectionErrorText() const { return connectionFailure_.reason; }
    // The same with what to check for that kind of failure.
    const ConnectionFailureText& connectionFailure() const { return connectionFailure_; }
    const QImage& framebuffer() const { return framebuffer_; }
    // The user ends the session: the client sends client message 18 with
    // this flag in place of its next update request.
    void initUserTermination(quint8 flag);

signals:
    void clientConnectionComplete(qint32 framebufferwidth, qint32 framebufferHeight, qint32 bitsPerPixel,
                                  QString snameofServer, QString strIPAddressFromServer,
                                  QString strProtocolversion, QString strCompressionType, QString strTrueColor);
    // The connection failed before any session started.
    void disconnectedFromServer();

public slots:
    void onVncUpdate(lumikon::QRfbEncodedRectangle* rectangle);
    void sendSpecialKeys(NorvexViewerGlobals::SpecialKeyCodes keycodes);
    void onSendText(QString strText);
    void onCursorVisibilityChanged(bool bVisible);

private slots:
    void onInitialization(qint32 framebufferwidth, qint32 framebufferHeight, qint32 bitsPerPixel,
                          QString strremoteDesktopname, QString strIPAddress, QString strTrueColor,
                          QString strCompressionType, QString strProtocolversion);
    void onTunnelEnded();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setupUi();
    void translateKey(QKeyEvent* event, bool down);
    void sendKeyEvent(quint32 keysym, bool down);
    void sendPointer(quint8 buttonMask, QPointF position);
    void write(const QByteArray& message);
    void takeFocus();

    bool initialised_ = false;
    std::unique_ptr<QRfbClient> client_;
    ConnectionFailureText connectionFailure_;
    QList<qint32> receivedEncodings_;
    QString target_;
    QString user_;
    QGridLayout* gridLayout_ = nullptr;
    qint32 framebufferWidth_ = 0;
    qint32 framebufferHeight_ = 0;
    QImage framebuffer_;
    PointerScheduler scheduler_;
    bool cursorVisible_ = true;
    // The keysym each held key went out as, so its release names the same
    // one though Shift came up in between (Backtab pressed, Tab released).
    std::map<quint64, quint32> heldKeys_;
};

}  // namespace lumikon
