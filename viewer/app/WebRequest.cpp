/*
 * Reads the portal's launch argument, a URL whose base64JSON query item holds a JSON object, into
 * fields and decides which viewer the launch is for. parseJsonArguments reads the plain strings
 * first and then the putty, vesk and web objects where they are present. Complete putty details
 * settle the viewer; otherwise viewerName does. Incomplete vesk or web details do not fail the
 * parse but show in veskValid and webValid. certFilePath stands apart and turns a bare file name
 * into a path in the certs folder.
 */
#include "viewer/app/WebRequest.h"

#include <QDir>
#include <QJsonDocument>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>
#include <cstdint>

#include "viewer/app/PortalRequestParts.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {

// Numbers, arrays and objects read as strings give the empty text.
QString webRequestString(const QJsonObject& object, const char* key) {
    return object.value(QLatin1String(key)).toString();
}

// Takes the port as text or as a number: "443" and 443 both give 443, while "abc" and 443.5 give
// 0, which readVeskObject counts as not valid. A missing value, or one of another type, gives
// `unchanged`, the port held so far.
qint32 veskPortValue(const QJsonValue& value, qint32 unchanged) {
    if (value.isString()) {
        bool ok = false;
        const qint32 number = value.toString().toInt(&ok, 10);
        return ok ? number : 0;
    }
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The range is tested before the cast, because converting a double that does not fit into
        // the integer type is undefined in C++.
        const bool fits = std::trunc(number) == number && number >= INT32_MIN && number <= INT32_MAX;
        return fits ? static_cast<qint32>(number) : 0;
    }
    return unchanged;
}

}  // namespace

WebRequest::WebRequest(QObject* parent) : QObject(parent) {}

WebRequest::~WebRequest() { stopTokenRefreshTimer(); }

qint32 WebRequest::parseJsonArguments(const QString& argument) {
    // The argument carries the portal's token and passwords: never formatted.
    rfbLogDebug("JSON Arguments: %s");
    // BuiltIn also means "nothing chosen yet" in the test near the end, so it has to be set before
    // readPuttyObject can change it.
    viewerType = BuiltIn;
    const QUrl url(argument, QUrl::TolerantMode);
    const QString item = QUrlQuery(url).queryItemValue(QStringLiteral("base64JSON"));
    const QByteArray decoded = QByteArray::fromBase64(item.toUtf8());
    rfbLogDebug("JSON Arguments: %s");
    const QJsonDocument document = QJsonDocument::fromJson(decoded);
    // A URL without the base64JSON item ends here too, since empty bytes parse to a null document.
    // The answer is then BuiltIn, and the other fields keep what they held.
    if (document.isNull() || !document.isObject()) {
        rfbLogError(QStringLiteral("JSON document is not an object"));
        return viewerType;
    }
    const QJsonObject object = document.object();
    encoding = webRequestString(object, "encoding");
    remoteHost = webRequestString(object, "remoteHost");
    sshKeyFileName = webRequestString(object, "sshKeyFileName");
    viewerName = webRequestString(object, "viewerName");
    password = webRequestString(object, "password");
    port = webRequestString(object, "port");
    if (object.contains(QLatin1String("putty"))) readPuttyObject(object.value(QLatin1String("putty")).toObject());
    if (object.contains(QLatin1String("vesk"))) readVeskObject(object.value(QLatin1String("vesk")).toObject());
    if (object.contains(QLatin1String("web")))
        readWebObject(object.value(QLatin1String("web")).toObject(), decoded);
    // Putty details go before viewerName. An empty or missing name matches no entry and gives
    // Unknown, not BuiltIn.
    if (viewerType == BuiltIn) chooseNamedViewer();
    return viewerType;
}

void WebRequest::readPuttyObject(const QJsonObject& putty) {
    puttyProtocol = webRequestString(putty, "protocol");
    puttyPort = webRequestString(putty, "port");
    puttyUserName = webRequestString(putty, "userName");
    puttyPassword = webRequestString(putty, "password");
    puttyHost = webRequestString(putty, "host");
    // A gap in host, port or protocol leaves viewerType alone, so that viewerName decides. User
    // name and password may be missing.
    if (puttyHost.isEmpty() || puttyPort.isEmpty() || puttyProtocol.isEmpty()) return;
    rfbLogInfo(QStringLiteral("Putty connection details are present"));
    rfbLogInfo(
        QStringLiteral("Putty details - Host: %1, Port: %2, Protocol: %3")
            .arg(puttyHost, puttyPort, puttyProtocol));
    viewerType = Putty;
}

void WebRequest::readVeskObject(const QJsonObject& vesk) {
    veskServer = webRequestString(vesk, "veskServer");
    veskPort = veskPortValue(vesk.value(QLatin1String("veskPort")), veskPort);
    veskKeyFileName = webRequestString(vesk, "veskKeyFileName");
    veskCertFileName = webRequestString(vesk, "veskCertFileName");
    veskCAFileName = webRequestString(vesk, "veskCAFileName");
    // A port of 0 is what veskPortValue gives for a value it cannot use, so it makes the details
    // not valid.
    veskValid = !veskServer.isEmpty() && !veskKeyFileName.isEmpty() && !veskCertFileName.isEmpty() &&
                !veskCAFileName.isEmpty() && veskPort != 0;
}

void WebRequest::readWebObject(const QJsonObject& web, const QByteArray& decoded) {
    webHost = webRequestString(web, "server");
    jwtToken = webRequestString(web, "jwtToken");
    webUrl = webRequestString(web, "url");
    // The URL has no part in webValid: host and token are enough.
    webValid = !webHost.isEmpty() && !jwtToken.isEmpty();
    // Without a URL there is no POST request to make, so launchJson is not filled.
    if (webUrl.isEmpty()) return;
    launchJson = QString::fromUtf8(decoded);
    rfbLogInfo(
        QStringLiteral("Stored web.url for POST request: %1").arg(loggedUrl(QUrl(webUrl, QUrl::TolerantMode))));
}

void WebRequest::chooseNamedViewer() {
    struct NamedViewer {
        const char* name;
        const char* line;
        ViewerType type;
    };
    static const NamedViewer kNamedViewers[] = {
        {"Lumikon", "Viewer type: Lumikon (continue with current viewer)", BuiltIn},
        {"NorvexKVMConnect", "Viewer type: NorvexKVMConnect (C# viewer)", LegacyViewer},
        {"TVNViewer", "Viewer type: TVNViewer", TvnViewer},
        {"Brindo", "Viewer type: Brindo", Brindo},
    };
    for (const NamedViewer& named : kNamedViewers) {
        // Names are compared exactly, case included.
        if (viewerName != QLatin1String(named.name)) continue;
        rfbLogInfo(QLatin1String(named.line));
        viewerType = named.type;
        return;
    }
    rfbLogError(QStringLiteral("Unknown viewer specified"));
    viewerType = Unknown;
}

QString WebRequest::certFilePath(const QString& folder, const QString& name) {
    // The name has to be a single path component. ".." or "sub/key.pem" would lead out of the
    // certs folder or below it, and the backslash is refused on every platform. An empty result
    // means that the name was refused.
    const bool bare = !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
                      !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
                      !name.contains(QChar(u'\0'));
    if (!bare) {
        rfbLogError(QStringLiteral("Rejected file name from the launch argument: %1").arg(name));
        return {};
    }
    // For the folder /opt/viewer/bin and the name ca.pem the result is /opt/viewer/certs/ca.pem.
    // cleanPath resolves the ".." in the text alone, so no folder has to exist and no link is
    // followed.
    const QString certsFolder =
        QDir::cleanPath(QDir(folder).absoluteFilePath(QStringLiteral(".."))) + QStringLiteral("/certs");
    return certsFolder + QLatin1Char('/') + name;
}

}  // namespace lumikon
