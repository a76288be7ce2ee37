// Which certificate of the user's store authenticates the SSH tunnel in
// certificate mode: one template name from the command line, or the template
// names of the certificate-authentication configuration file.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace lumikon {

struct CertStoreMatch {
    std::vector<std::uint8_t> certificate;
    // The placeholder key the SSH library is given while the real key stays
    // in the store.
    std::vector<std::uint8_t> signerKey;
    QString templateName;
    bool found = false;
};

// The member of the configuration whose text values are template names.
inline constexpr char kTemplateNamesKey[] = "ADCSConsoleTemplateNames";

// Every non-empty text value of the template object, in the file's order;
// nullopt (with the reason logged) when the file cannot be read or holds none.
std::optional<QStringList> readTemplateNames(const QString& configPath);

// The template name wins over the configuration file; every failure is a
// log line and a result that is not found.
CertStoreMatch loadCertAuthConfig(const QString& templateName, const QString& configPath);

}  // namespace lumikon
