/*
 * Finds a client certificate by template name in up to three passes: the cached name, then the
 * configured names against the store, then enrolment for each configured name. The first success
 * ends the search. The passes share the cache file, which is rewritten when a configured name
 * succeeds and cleared when the cached one fails. The helpers open the store anew on each call, so
 * a lookup after clean-up or enrolment does not rely on an earlier handle.
 */
#include "wsman/certs/TemplateCertificates.h"

#include "platform/certstore/CertificateFacts.h"
#include "platform/certstore/Enrollment.h"
#include "wsman/certs/CertAuthConfig.h"
#include "wsman/soap/WsManClient.h"

#include <algorithm>
#include <ctime>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace pelk {
namespace {
using platform::certstore::CertificateStore;

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

std::optional<CertificateStore> openMyStore() {
    return CertificateStore::open("My", CertificateStore::Access::ReadWrite);
}

}  // namespace

// When the certificate has no template name, `name` keeps its old value, so callers must test the
// result before reading it.
bool readCertificateTemplateName(const StoreCertificate& certificate, std::string& name) {
    std::optional<std::string> found = platform::certstore::templateName(certificate.x509());
    if (!found) return false;
    name = *found;
    return true;
}

// The order of the store decides, not the order of `names`: for A and B, a certificate of B that
// stands first is returned. Expiry is not looked at here; ensureTemplateCertificate does that.
std::optional<StoreCertificate> findCertificatesByTemplate(const std::vector<std::string>& names) {
    if (names.empty()) return std::nullopt;
    std::optional<CertificateStore> store = openMyStore();
    if (!store) return std::nullopt;
    for (StoreCertificate& certificate : store->certificates()) {
        std::string name;
        if (readCertificateTemplateName(certificate, name) && contains(names, name)) return std::move(certificate);
    }
    return std::nullopt;
}

void deleteExpiredTemplateCertificates(const std::string& name, bool verbose,
                                       const std::vector<std::string>& templates) {
    // Deletion is limited to configured templates, so a name from elsewhere cannot remove
    // certificates from the user's store.
    if (!contains(templates, name)) {
        if (verbose)
            std::cerr << "Skipping expired cert cleanup: template '" << name << "' is not in CertAuthConfig.json"
                      << std::endl;
        return;
    }
    std::optional<CertificateStore> store = openMyStore();
    if (!store) return;
    // One time is taken for the whole pass, so the certificates are all measured against the same
    // moment.
    std::time_t now = std::time(nullptr);
    for (const StoreCertificate& certificate : store->certificates()) {
        std::string found;
        // Certificates without a template name are kept, as are those of other templates.
        if (!readCertificateTemplateName(certificate, found) || found != name) continue;
        if (!platform::certstore::expiredAt(certificate.x509(), now)) continue;
        if (verbose) std::cerr << "Deleting expired certificate for template '" << name << "'" << std::endl;
        store->remove(certificate);
    }
}

bool enrollTemplateCertificate(const std::string& name, bool verbose) {
    platform::certstore::EnrollResult result = platform::certstore::enrollFromTemplate(name);
    if (result.enrolled) return true;
    // The base set by std::hex stays on the stream, so std::dec puts it back for later numbers.
    if (verbose)
        std::cerr << "enroll_certificate: " << result.reason << " HR=0x" << std::hex << std::nouppercase
                  << result.resultCode << std::dec << std::endl;
    return false;
}

std::optional<StoreCertificate> ensureTemplateCertificate(const std::string& name,
                                                          const std::vector<std::string>& templates, bool verbose) {
    std::optional<StoreCertificate> certificate = findCertificatesByTemplate({name});
    // A missing certificate does not lead to enrolment here; only an expired one does. This lets
    // selectClientCertificate look through the other templates first.
    if (!certificate) return std::nullopt;
    if (!platform::certstore::expiredAt(certificate->x509(), std::time(nullptr))) return certificate;
    // The expired certificate is let go before the clean-up, which may remove the same one from
    // the store.
    certificate.reset();
    if (verbose)
        std::cerr << "Certificate for template '" << name << "' is expired. Cleaning up expired certs..."
                  << std::endl;
    // Clean-up must come before the last search, which takes the first match without checking its
    // dates and could otherwise return the expired certificate again.
    deleteExpiredTemplateCertificates(name, verbose, templates);
    if (verbose) std::cerr << "Attempting re-enrollment for template '" << name << "'..." << std::endl;
    if (!enrollTemplateCertificate(name, verbose)) {
        if (verbose) std::cerr << "Re-enrollment failed for template: " << name << std::endl;
        return std::nullopt;
    }
    return findCertificatesByTemplate({name});
}

bool selectClientCertificate(CertificateSelection& selection, WsManClient& client) {
    std::vector<std::string> templates;
    std::string error;
    loadCertAuthConfig(templates, error);
    // Past this check the list holds at least one name, because loading reports an empty list as
    // an error.
    if (!error.empty()) {
        client.lastError = kErrorClientCertificate;
        client.errorText = error;
        return false;
    }
    const bool verbose = selection.verbose;
    std::string cached = readCertCache();
    // The configuration outranks the cache: a remembered name that is no longer configured is
    // forgotten, and emptying `cached` skips the attempt below.
    if (!cached.empty() && !contains(templates, cached)) {
        if (verbose)
            std::cerr << "cert_cache.txt entry '" << cached << "' is not in CertAuthConfig.json. Clearing cache."
                      << std::endl;
        clearCertCache();
        cached.clear();
    }
    if (!cached.empty()) {
        selection.certificate = ensureTemplateCertificate(cached, templates, verbose);
        if (!selection.certificate) clearCertCache();
    }
    // With a certificate from the cached name, both loops are skipped and the cache stays as it
    // is. Otherwise, for templates A and B with only B's certificate in the store and valid, A
    // gives nothing, B is chosen and B is written to the cache.
    for (auto it = templates.begin(); !selection.certificate && it != templates.end(); ++it) {
        selection.certificate = ensureTemplateCertificate(*it, templates, verbose);
        if (selection.certificate) writeCertCache(*it);
    }
    // Enrolment for absent certificates waits until every configured name has been looked up, so a
    // valid certificate of a later template is preferred to enrolling for an earlier one that has
    // none.
    for (auto it = templates.begin(); !selection.certificate && it != templates.end(); ++it) {
        if (verbose) std::cerr << "No certificate in store for '" << *it << "'. Attempting enrollment..." << std::endl;
        if (!enrollTemplateCertificate(*it, verbose)) continue;
        // Enrolment reports only success, so the new certificate has to be fetched from the store;
        // if it is not found there, the next template is tried.
        selection.certificate = findCertificatesByTemplate({*it});
        if (selection.certificate) writeCertCache(*it);
    }
    if (selection.certificate) return true;
    client.lastError = kErrorClientCertificate;
    client.errorText =
        "No DASH certificate found in Windows Certificate Store. Enrollment also failed. Ensure "
        "CertAuthConfig.json is configured and the ADCS CA is reachable.";
    return false;
}

}  // namespace pelk
