// Any bytes as the web portal's launch of the viewer: once as the -JSON
// argument itself, once as the base64 payload of a well-formed argument; then
// what the launch yields as the start-up and the exit request use it (the
// file names under the certs folder, the exit body, the token's origin check).
#include <QCoreApplication>
#include <QJsonDocument>
#include <QUrl>

#include <cstddef>
#include <cstdint>

#include "viewer/app/PortalRequestParts.h"
#include "viewer/app/WebRequest.h"

namespace {

void ensureFuzzPortalApplication() {
    if (QCoreApplication::instance() != nullptr) return;
    static int argc = 1;
    static char name[] = "fuzz_portal_launch";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

void useLaunch(const lumikon::WebRequest& request) {
    const QString folder = QStringLiteral("/opt/norvex/bin");
    for (const QString* name : {&request.sshKeyFileName, &request.veskKeyFileName, &request.veskCertFileName,
                                &request.veskCAFileName}) {
        const QString path = lumikon::WebRequest::certFilePath(folder, *name);
        if (!path.isEmpty() && !path.startsWith(QStringLiteral("/opt/norvex/certs/"))) __builtin_trap();
    }
    const QJsonObject web =
        QJsonDocument::fromJson(request.launchJson.toUtf8()).object().value(QLatin1String("web")).toObject();
    (void)lumikon::exitPostBody(web, request.jwtToken);
    (void)lumikon::sameOrigin(QUrl(request.webUrl, QUrl::TolerantMode), QUrl(request.webHost, QUrl::TolerantMode));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ensureFuzzPortalApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    {
        lumikon::WebRequest request;
        request.parseJsonArguments(QString::fromUtf8(bytes));
        useLaunch(request);
    }
    lumikon::WebRequest request;
    request.parseJsonArguments(QStringLiteral("vokt://launch?base64JSON=") + QString::fromLatin1(bytes.toBase64()));
    useLaunch(request);
    return 0;
}
