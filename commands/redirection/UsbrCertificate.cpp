#include "commands/redirection/UsbrCertificate.h"

#include "redirection/CertStoreCriteria.h"
#include "wsman/certs/CertAuthConfig.h"
#include "wsman/certs/Impersonation.h"

#include <json/json.h>

#include <fstream>
#include <optional>
#include <utility>
#include <iostream>

namespace vantrel {

namespace {

constexpr const char* kUsbrCertStore = "MY";

// Nothing when the template configuration could not be read (it said why).
std::optional<CertStoreMatch> searchStore(const CCmdOption& options)
{
    if (!options.certSerial.empty()) {
        return FindCertAndKeyInStore(kUsbrCertStore, SerialCriteria(HexToBytes(options.certSerial)));
    }
    if (!options.certOids.empty()) {
        return FindCertAndKeyInStore(kUsbrCertStore, OidCriteria(options.certOids));
    }
    const std::optional<std::vector<std::string>> names = loadUsbrCertificateTemplates();
    if (!names) {
        return std::nullopt;
    }
    // No name set finds nothing, and is said as such below.
    return FindDashCertInStore(*names, kUsbrCertStore);
}

}  // namespace

std::optional<std::vector<std::string>> loadUsbrCertificateTemplates()
{
    const std::string path = pelk::certAuthConfigPath().string();
    std::ifstream file(path);
    if (!file) {
        std::cerr << "Error: Certificate auth config not found: " << path << "\n";
        return std::nullopt;
    }
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string messages;
    if (!Json::parseFromStream(builder, file, &root, &messages)) {
        std::cerr << "Error: Certificate auth config is malformed: " << path << " (" << messages << ")\n";
        return std::nullopt;
    }
    if (!root.isObject() || !root["ADCSConsoleTemplateNames"].isObject()) {
        std::cerr << "Error: Certificate auth config missing ADCSConsoleTemplateNames: " << path << "\n";
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const char* role : {"Admin", "Standard", "Readonly"}) {
        const Json::Value& name = root["ADCSConsoleTemplateNames"][role];
        if (name.isString() && !name.asString().empty()) {
            names.push_back(name.asString());
        }
    }
    return names;
}

int selectUsbrCertificate(const CCmdOption& options, bool verbose, CertStoreMatch& match)
{
    // Ends the impersonation on every way out.
    const pelk::ImpersonationGuard guard = pelk::impersonateActiveUser(verbose);
    if (!guard.ok) {
        std::cerr << "Error: No active logged-in user was found to impersonate for cert-store access.\n";
        return -1;
    }
    std::optional<CertStoreMatch> found = searchStore(options);
    if (!found) {
        return -1;
    }
    match = std::move(*found);
    if (!match.found) {
        std::cerr << "Error: No DASH certificate found in the Windows Certificate Store for USB redirection.\n";
        return -1;
    }
    if (verbose) {
        std::cout << "USBR DASH Auth: using certificate (template=" << match.templateName << ")\n";
    }
    return 0;
}

}  // namespace vantrel
