// The viewer's main window: holds the remote desktop and the floating
// toolbar, starts the session, follows the connection (sizes itself to the
// framebuffer, hides the desktop while no data flows), asks before the
// session ends, takes screen captures and opens the two dialogs.
#pragma once

#include <QMainWindow>
#include <QRect>
#include <QString>
#include <memory>

#include "redirection/SSHConf.h"
#include "viewer/app/SessionValues.h"
#include "viewer/app/ViewerExitCodes.h"

namespace lumikon {

class ConnectionInfo;
class RemoteToolBar;
class RfbServerDesktop;
class TextBoxInput;

// The window height for a framebuffer of `framebufferHeight` on a screen of
// `screenHeight`: the framebuffer's when it fits, else room for a task bar
// when it is only a little taller, else the screen's.
int windowHeightFor(int framebufferHeight, int screenHeight);

class Lumikon : public QMainWindow {
    Q_OBJECT
public:
    explicit Lumikon(qint32 encoding, QWidget* parent = nullptr);
    ~Lumikon() override;

    void startSession(const SessionValues& session);

    qint32 bitsPerPixel() const { return bitsPerPixel_; }
    QString compressionType() const { return compressionType_; }
    // What the connection's rectangles are encoded with (encodingNames).
    QString encodingName() const;
    QString protocolVersion() const { return protocolVersion_; }
    QString resolutionText() const;
    QString serverName() const { return serverName_; }
    QString trueColor() const { return trueColor_; }
    QString ipAddress() const { return ipAddress_; }
    bool isDesktopInitialised() const;
    // Whether the user closed the window before any session began (the
    // first connection's RFB handshake done): no session was opened, and the
    // program ends with kClosedBeforeSessionExitCode, not as a session that ran.
    bool closedBeforeSession() const { return closedBeforeSession_; }

    RfbServerDesktop* desktop() const { return desktop_; }
    RemoteToolBar* toolBar() const { return toolBar_; }
    ConnectionInfo* connectionInfo() const { return connectionInfo_; }
    TextBoxInput* textBoxInput() const { return textBoxInput_; }
    const vantrel::SSHConf& tunnelConfiguration() const { return sshConf_; }
    const RelayValues& relaySettings() const { return relay_; }
    // The path of the last capture written, empty before.
    const QString& lastCapturePath() const { return lastCapturePath_; }

signals:
    void setToolbarPosition();

public slots:
    void moveToolBarToTopCentre();
    void onClientConnectionComplete(qint32 framebufferwidth, qint32 framebufferHeight, qint32 bitsPerPixel,
                                    QString snameofServer, QString strIPAddress, QString strProtocolversion,
                                    QString strCompressionType, QString strTrueColor);
    void onCaptureScreen();
    void ondisconnectedFromServer();
    void closeAndQuitApp();
    void onShoworHideControl(qint8 iconnStatus);
    void onshowConnectionInfo();
    void onshowTextBoxInput();

protected:
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setupUi();
    void connectToolBar();
    void sizeToFramebuffer(int width, int height);
    // A session whose end the server can still be told (client message 18).
    bool sessionIsLive() const;
    // The user's close before any session: no tunnel is tried after it.
    void endBeforeSession();

    vantrel::SSHConf sshConf_;
    RelayValues relay_;
    QRect screenGeometry_;
    RfbServerDesktop* desktop_ = nullptr;
    RemoteToolBar* toolBar_ = nullptr;
    TextBoxInput* textBoxInput_ = nullptr;
    QString captureFilePrefix_ = QStringLiteral("Lumikon");
    ConnectionInfo* connectionInfo_ = nullptr;
    QString windowTitleText_;
    int toolbarMargin_ = 5;
    int toolbarTopOffset_ = 30;
    qint32 bitsPerPixel_ = 0;
    bool closing_ = false;
    bool awaitingFirstConnection_ = true;
    bool closedBeforeSession_ = false;
    QString captureFolderName_ = QStringLiteral("NorvexKVMScreenShot");
    QString failureHost_;
    int failurePort_ = 0;
    qint32 encoding_;
    QString protocolVersion_;
    QString trueColor_;
    QString compressionType_;
    QString serverName_;
    QString ipAddress_;
    QString lastCapturePath_;
};

}  // namespace lumikon
