/*
 * Chooses the certificate for certificate login by template name. A name given directly wins, and
 * the JSON file is then not opened; otherwise the names come from that file and go to the store
 * search together. Failures are logged where they are found and reach the caller as a match that
 * is not found.
 */
#include "viewer/app/CertAuthConfig.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include "viewer/app/CertStoreSearch.h"
#include "viewer/rfb/RfbLog.h"

namespace lumikon {

namespace {
// Used here only in log messages; the search is not given this name.
const QString kPersonalStore = QStringLiteral("MY");
}  // namespace

// A returned list holds at least one name; every failure gives nullopt after logging its reason.
std::optional<QStringList> readTemplateNames(const QString& configPath) {
    QFile file(configPath);
    if (!file.open(QIODevice::ReadOnly)) {
        rfbLogError(QStringLiteral("Failed to open cert auth config file: %1").arg(configPath));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        rfbLogError(QStringLiteral("Failed to parse cert auth config JSON: %1").arg(parseError.errorString()));
        return std::nullopt;
    }
    // Qt turns a missing key or a value of another type into an empty object, so these cases all
    // end in the error below.
    const QJsonObject names = document.object().value(QLatin1String(kTemplateNamesKey)).toObject();
    if (names.isEmpty()) {
        rfbLogError(QStringLiteral("Cert auth config '%1': missing or empty '%2' object.")
                        .arg(configPath, QLatin1String(kTemplateNamesKey)));
        return std::nullopt;
    }
    QStringList templates;
    // QJsonObject iterates in key order, not file order: {"b": "X", "a": "Y"} gives Y, then X.
    for (auto member = names.begin(); member != names.end(); ++member) {
        // A value that is not a string becomes empty here and is skipped like an empty name,
        // without rejecting the rest.
        const QString name = member.value().toString();
        if (name.isEmpty()) continue;
        templates.append(name);
        rfbLogInfo(QStringLiteral("Cert auth config: loaded template \"%1\"").arg(name));
    }
    if (templates.isEmpty()) {
        rfbLogError(QStringLiteral("Cert auth config '%1': no valid template names in '%2'.")
                        .arg(configPath, QLatin1String(kTemplateNamesKey)));
        return std::nullopt;
    }
    return templates;
}

CertStoreMatch loadCertAuthConfig(const QString& templateName, const QString& configPath) {
    if (!templateName.isEmpty()) {
        rfbLogInfo(QStringLiteral("Loading cert by template \"%1\" from %2 store").arg(templateName, kPersonalStore));
        CertStoreMatch match = findCertificateByTemplates({templateName});
        if (!match.found)
            rfbLogError(QStringLiteral("Certificate with template \"%1\" not found in %2 store")
                            .arg(templateName, kPersonalStore));
        return match;
    }
    if (!configPath.isEmpty()) {
        const std::optional<QStringList> templates = readTemplateNames(configPath);
        // The reason is already in the log, so only the empty match is returned.
        if (!templates) return {};
        rfbLogInfo(QStringLiteral("-kcert: discovering DASH certificate using templates from %1").arg(configPath));
        CertStoreMatch match = findCertificateByTemplates(*templates);
        if (!match.found)
            rfbLogError(QStringLiteral("-kcert: no DASH certificate matching templates in %1. Cannot proceed.")
                            .arg(configPath));
        return match;
    }
    rfbLogError(QStringLiteral("-kcert requires -certauthconfig <path> to specify certificate template names."));
    return {};
}

}  // namespace lumikon
