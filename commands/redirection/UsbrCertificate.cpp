/*
 * Picks the certificate and key for a USB redirection session from a Windows certificate store
 * while acting as the logged-in user. The impersonation has to come first, because the store
 * searched is that user's own. One search then runs: by serial number, else by OID, else by the
 * template names read from the JSON configuration. A failure at any stage leaves its reason in the
 * caller's refusal string and gives -1, so nothing is printed here except the verbose note on
 * success.
 */
#include "commands/redirection/UsbrCertificate.h"

#include "core/OutputResult.h"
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

// Nothing when the template configuration could not be read (`refusal` says why).
std::optional<CertStoreMatch> searchStore(const CCmdOption& options, std::string& refusal)
{
    // The first option set decides alone: with both a serial and OIDs given, the OIDs are not
    // looked at, and a serial that matches nothing does not fall back to the templates.
    if (!options.certSerial.empty()) {
        return FindCertAndKeyInStore(kUsbrCertStore, SerialCriteria(HexToBytes(options.certSerial)));
    }
    if (!options.certOids.empty()) {
        return FindCertAndKeyInStore(kUsbrCertStore, OidCriteria(options.certOids));
    }
    const std::optional<std::vector<std::string>> names = loadUsbrCertificateTemplates(refusal);
    if (!names) {
        return std::nullopt;
    }
    // No name set finds nothing, and is said as such below.
    return FindDashCertInStore(*names, kUsbrCertStore);
}

}  // namespace

std::optional<std::vector<std::string>> loadUsbrCertificateTemplates(std::string& refusal)
{
    const std::string path = pelk::certAuthConfigPath().string();
    std::ifstream file(path);
    if (!file) {
        refusal = "Error: Certificate auth config not found: " + path;
        return std::nullopt;
    }
    Json::CharReaderBuilder builder;
    Json::Value root;
    std::string messages;
    if (!Json::parseFromStream(builder, file, &root, &messages)) {
        refusal = "Error: Certificate auth config is malformed: " + path + " (" + messages + ")";
        return std::nullopt;
    }
    // The order matters: indexing by key is only valid on a JSON object, so a root that is an
    // array or a string must be turned away before the lookup. A missing key reads as null, which
    // is no object either.
    if (!root.isObject() || !root["ADCSConsoleTemplateNames"].isObject()) {
        refusal = "Error: Certificate auth config missing ADCSConsoleTemplateNames: " + path;
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (const char* role : {"Admin", "Standard", "Readonly"}) {
        const Json::Value& name = root["ADCSConsoleTemplateNames"][role];
        // An unset role is skipped and does not fail the load: with Admin "A", Standard "" and no
        // Readonly, the result is just "A".
        if (name.isString() && !name.asString().empty()) {
            names.push_back(name.asString());
        }
    }
    return names;
}

int selectUsbrCertificate(const CCmdOption& options, bool verbose, CertStoreMatch& match, std::string& refusal)
{
    // Ends the impersonation on every way out.
    const pelk::ImpersonationGuard guard = pelk::impersonateActiveUser(verbose);
    if (!guard.ok) {
        refusal = "Error: No active logged-in user was found to impersonate for cert-store access.";
        return -1;
    }
    std::optional<CertStoreMatch> found = searchStore(options, refusal);
    // An empty optional means that no search took place and refusal is already filled; a search
    // that ran without a hit comes back as a value with found false and gets its text below.
    if (!found) {
        return -1;
    }
    // The caller's match is overwritten even when the search found nothing, so it is to be used
    // only after a return of 0.
    match = std::move(*found);
    if (!match.found) {
        refusal = "Error: No DASH certificate found in the Windows Certificate Store for USB redirection.";
        return -1;
    }
    if (verbose) {
        commentaryStream(options) << "USBR DASH Auth: using certificate (template=" << match.templateName << ")\n";
    }
    return 0;
}

}  // namespace vantrel
