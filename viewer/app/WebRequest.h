// The portal's launch of the viewer: the values of the -JSON argument, the
// viewer they choose, the outside viewer started in their place, and the
// portal's token refresh and exit requests while that viewer runs.
#pragma once

#include <QJsonObject>
#include <QObject>
#include <QSslError>
#include <QString>
#include <functional>

class QNetworkReply;
class QTimer;

namespace lumikon {

enum ViewerType : qint32 {
    BuiltIn = 0,
    Putty = 1,
    LegacyViewer = 2,
    TvnViewer = 3,
    Brindo = 4,
    Unknown = 5,
};

// Runs an outside viewer to its end on the viewer-wait thread; false when it
// could not be started.
using ViewerLauncher = std::function<bool()>;

class WebRequest : public QObject {
    Q_OBJECT

public:
    explicit WebRequest(QObject* parent = nullptr);
    ~WebRequest() override;

    // Decodes the -JSON argument into the fields below; the viewer type.
    qint32 parseJsonArguments(const QString& argument);

    // The file `name` in the certs folder beside `folder`; empty when the name
    // is not a bare file name (the launch JSON must not reach other folders).
    static QString certFilePath(const QString& folder, const QString& name);

    void LaunchExternalViewer();
    void waitForViewerExit(ViewerLauncher launcher);

    void startTokenRefreshTimer();
    void stopTokenRefreshTimer();
    // 0 when a new token was stored, 1 otherwise. A portal that is neither
    // https nor http to a loopback address is not sent the token (1).
    int refreshJwtToken();
    // The end of the session to the portal; true when it failed, or when it
    // would carry the token to a URL that is neither https nor http to a
    // loopback address.
    bool SendPostRequestToUrl(const QString& launchText);

    bool veskValid = false;
    bool webValid = false;
    QString encoding;
    QString remoteHost;
    QString sshKeyFileName;
    QString viewerName;
    QString password;
    QString port;
    QString veskServer;
    qint32 veskPort = 0;
    QString veskKeyFileName;
    QString veskCertFileName;
    QString veskCAFileName;
    QString webHost;
    QString jwtToken;
    QString webUrl;
    QString launchJson;
    qint32 viewerType = BuiltIn;
    QString puttyProtocol;
    QString puttyPort;
    QString puttyUserName;
    QString puttyPassword;
    QString puttyHost;
    QTimer* refreshTimer = nullptr;
    qint32 expiresInMinutes = 5;
    // Where the outside viewers' settings are looked up; the program's
    // folder unless the start-up or a test sets another.
    QString programFolder;

private:
    void onTokenRefreshTimer();
    void onViewerExited(const QString& url, const QString& launchText, bool started);
    void onSslErrors(QNetworkReply* reply, const QList<QSslError>& errors);
    void readPuttyObject(const QJsonObject& putty);
    void readVeskObject(const QJsonObject& vesk);
    void readWebObject(const QJsonObject& web, const QByteArray& decoded);
    void chooseNamedViewer();
    ViewerLauncher launcherForType();
};

}  // namespace lumikon
