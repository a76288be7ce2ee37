/*
 * Walks a named certificate store, takes the first currently valid certificate the matcher
 * accepts, and has the store acquire its private key before the result is filled. The search by
 * template names only builds a matcher and goes through the same path. When the store does not
 * open, nothing matches or the key is unusable, the caller gets a result whose found is false, and
 * the reason is in the log.
 */
#include "redirection/CertStoreSearch.h"

#include "platform/certstore/CertificateFacts.h"
#include "platform/certstore/StoreKey.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>
#include <optional>

namespace vantrel {

namespace {

using platform::certstore::CertificateStore;
using platform::certstore::StoreCertificate;

// The store's serial text, lower-cased as the search lists it.
std::string searchSerialText(const X509* certificate)
{
    std::string text = platform::certstore::serialText(certificate);
    // The parameter is unsigned char because std::tolower is undefined for negative values other
    // than EOF.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::vector<std::uint8_t> derOf(const X509* certificate)
{
    unsigned char* encoded = nullptr;
    // Given a null pointer, i2d_X509 allocates the buffer itself, so it is ours to release with
    // OPENSSL_free once copied. A size of zero or less means the encoding failed, and the vector
    // is then empty.
    const int size = i2d_X509(certificate, &encoded);
    if (size <= 0) {
        return {};
    }
    std::vector<std::uint8_t> der(encoded, encoded + size);
    OPENSSL_free(encoded);
    return der;
}

// Only RSA and EC keys can sign an SSH user authentication of ours.
bool signableKeyType(const X509* certificate)
{
    // A borrowed pointer that belongs to the certificate and must not be freed here; it is null
    // when the public key cannot be decoded.
    const EVP_PKEY* key = X509_get0_pubkey(certificate);
    if (key == nullptr) {
        return false;
    }
    const int type = EVP_PKEY_get_base_id(key);
    // RSA-PSS keys have a type id of their own in OpenSSL, so testing for EVP_PKEY_RSA alone would
    // turn them away.
    return type == EVP_PKEY_RSA || type == EVP_PKEY_RSA_PSS || type == EVP_PKEY_EC;
}

// The first certificate in store order that the matcher accepts. One that
// is not valid now is passed over before the matcher is asked: it could
// never authenticate, and it must not hide a valid one later in the store.
std::optional<StoreCertificate> walkStore(const CertificateStore& store, const std::string& storeName,
                                          const CertStoreSearchCriteria& criteria, const SSHTunnelOptions& log)
{
    std::vector<StoreCertificate> certificates = store.certificates();
    // Read once, so that every certificate of the walk is judged against the same moment.
    const std::time_t now = std::time(nullptr);
    for (std::size_t i = 0; i < certificates.size(); ++i) {
        const X509* certificate = certificates[i].x509();
        const std::string serial = searchSerialText(certificate);
        // A certificate without a readable serial is passed over before the matcher sees it, even
        // when the search is by template or OID.
        if (serial.empty()) {
            log.error() << "Cert #" << i + 1 << ": serial number missing or invalid" << std::endl;
            continue;
        }
        log.info() << "Cert #" << i + 1 << " serial=" << serial << std::endl;
        if (!platform::certstore::validAt(certificate, now)) {
            log.info() << "Cert #" << i + 1 << ": not within its validity period, skipped" << std::endl;
            continue;
        }
        if (criteria.Match(certificate)) {
            // Moved out of the list, which is destroyed on return along with the certificates not
            // chosen.
            return std::move(certificates[i]);
        }
    }
    // Reached only when nothing matched; the count includes the certificates skipped above.
    log.info() << "Enumerated " << certificates.size() << " certs in store " << storeName << std::endl;
    return std::nullopt;
}

}  // namespace

CertStoreMatch FindCertAndKeyInStore(const std::string& storeName, const CertStoreSearchCriteria& criteria,
                                     const SSHTunnelOptions& log)
{
    log.info() << "FindCertAndKeyInStore: store=" << storeName << std::endl;
    const auto store = CertificateStore::open(storeName, CertificateStore::Access::ReadOnly);
    if (!store) {
        log.error() << "Failed to open certificate store: " << storeName << ", error=" << ENOENT << std::endl;
        return {};
    }
    log.info() << "Opened certificate store: " << storeName << std::endl;
    std::optional<StoreCertificate> matched = walkStore(*store, storeName, criteria, log);
    if (!matched) {
        return {};
    }
    // The first match decides: an unusable key ends the search.
    if (const int error = platform::certstore::acquirePrivateKey(*matched); error != 0) {
        log.error() << "CryptAcquireCertificatePrivateKey failed, error=" << error << std::endl;
        return {};
    }
    // Checked on the chosen certificate only: an Ed25519 one that matches ends the search here,
    // even if an RSA one further on would match as well.
    if (!signableKeyType(matched->x509())) {
        log.error() << "Unsupported key algorithm group" << std::endl;
        return {};
    }
    CertStoreMatch result;
    result.found = true;
    // The name and the DER bytes are read before the certificate is moved into the shared pointer
    // below; after that move, matched must not be read.
    result.templateName = getCertificateTemplateName(matched->x509());
    result.certDer = derOf(matched->x509());
    result.certificate = std::make_shared<const StoreCertificate>(std::move(*matched));
    return result;
}

CertStoreMatch FindDashCertInStore(const std::vector<std::string>& templateNames, const std::string& storeName,
                                   const SSHTunnelOptions& log)
{
    if (templateNames.empty()) {
        log.error() << "FindDashCertInStore: no template names provided" << std::endl;
        return {};
    }
    log.info() << "FindDashCertInStore: discovering DASH cert in " << storeName << " using " << templateNames.size()
               << " template(s) from config" << std::endl;
    // Listed before the search, so that the log shows what was looked for even when the store does
    // not open.
    for (const std::string& name : templateNames) {
        log.info() << "  candidate template: " << name << std::endl;
    }
    const TemplateCriteria criteria(templateNames, log);
    CertStoreMatch result = FindCertAndKeyInStore(storeName, criteria, log);
    if (result.found) {
        // This is the certificate's own spelling of the name, which may differ in case from the
        // configured one.
        log.info() << "Auto-discovered DASH cert with template: " << result.templateName << std::endl;
    } else {
        // Also written when the store did not open or a matching certificate had an unusable key;
        // the line logged before it then tells the actual cause.
        log.error() << "No DASH certificate matching configured templates found in " << storeName << " store"
                    << std::endl;
    }
    return result;
}

}  // namespace vantrel
