/*
 * Turns one certificate of the user's store and its private key into PEM for the TLS transport.
 * exportClientStoreCertificate drives the work: it takes the impersonation guard, has
 * openClientCertificate choose a certificate and check its key, then converts the certificate and
 * the key in turn. A step that fails leaves its text on the client, which is how the reason
 * reaches the caller, since the return value is just empty.
 */
#include "wsman/certs/ClientCertificate.h"

#include "platform/certstore/CertificateFacts.h"
#include "platform/certstore/StoreKey.h"
#include "wsman/certs/Impersonation.h"
#include "wsman/soap/WsManClient.h"

#include <openssl/bio.h>
#include <openssl/pem.h>

#include <algorithm>
#include <cctype>
#include <iostream>
#include <memory>

namespace pelk {
namespace {
using platform::certstore::CertificateStore;

// Returns false so that a caller can record the error and leave in one statement.
bool fail(WsManClient& client, const std::string& text) {
    client.lastError = kErrorClientCertificate;
    client.errorText = text;
    return false;
}

std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
    return text;
}

std::optional<StoreCertificate> findCertificateByOids(const std::vector<std::string>& oids) {
    std::optional<CertificateStore> store = CertificateStore::open("My", CertificateStore::Access::ReadWrite);
    if (!store) {
        std::cout << "Failed to open store." << std::endl;
        return std::nullopt;
    }
    std::vector<StoreCertificate> certificates = store->certificates();
    // The order of the OIDs outranks the order of the store: with OIDs A and B, a certificate that
    // carries B is taken only when none carries A.
    for (const std::string& oid : oids)
        for (StoreCertificate& certificate : certificates)
            if (platform::certstore::hasExtension(certificate.x509(), oid)) return std::move(certificate);
    return std::nullopt;
}

}  // namespace

// Only the store's side is upper-cased in the comparison, so a serial with lower-case letters
// finds nothing. openClientCertificate therefore converts the client's text first, for example
// "0a1f" to "0A1F".
std::optional<StoreCertificate> findCertificateBySerial(const std::string& serial) {
    std::optional<CertificateStore> store = CertificateStore::open("MY", CertificateStore::Access::ReadOnly);
    if (!store) return std::nullopt;
    for (StoreCertificate& certificate : store->certificates())
        if (upperCase(platform::certstore::serialText(certificate.x509())) == serial) return std::move(certificate);
    return std::nullopt;
}

bool openClientCertificate(CertificateSelection& selection, WsManClient& client) {
    // A serial number outranks OIDs, and templates are used when neither is set. The template
    // choice records its own error and returns at once; the two searches only leave the
    // certificate empty, which the check below turns into an error.
    if (!client.certSerial.empty()) {
        selection.certificate = findCertificateBySerial(upperCase(client.certSerial));
    } else if (!client.certOids.empty()) {
        selection.certificate = findCertificateByOids(client.certOids);
    } else if (!selectClientCertificate(selection, client)) {
        return false;
    }
    if (!selection.certificate) return fail(client, "Certificate not found in Windows Store");
    if (platform::certstore::acquirePrivateKey(*selection.certificate) != 0) {
        // The certificate is dropped so that the selection does not keep one whose key cannot be
        // used.
        selection.certificate.reset();
        return fail(client, "Certificate has no private key");
    }
    return true;
}

bool storeCertificateToPem(const StoreCertificate& certificate, std::string& pem) {
    pem.clear();
    std::unique_ptr<BIO, int (*)(BIO*)> memory(BIO_new(BIO_s_mem()), BIO_free);
    if (!memory || certificate.x509() == nullptr || PEM_write_bio_X509(memory.get(), certificate.x509()) != 1)
        return false;
    // The pointer leads into the BIO's own buffer, so the text must be copied before the BIO is
    // freed at the end of the function.
    char* text = nullptr;
    long length = BIO_get_mem_data(memory.get(), &text);
    if (length > 0) pem.assign(text, static_cast<std::size_t>(length));
    return !pem.empty();
}

// Failure comes in two kinds. A non-zero code is put into the message as a decimal number and
// leaves the caller's PEM untouched; a zero code without PEM passes on the reason the export gave.
bool exportStoreKeyToOpenSsl(const StoreCertificate& certificate, platform::Secret& pem, std::string& error) {
    platform::certstore::KeyExport exported = platform::certstore::exportPrivateKey(certificate);
    if (exported.error != 0) {
        error = "CryptAcquireCertificatePrivateKey failed: " + std::to_string(exported.error);
        return false;
    }
    pem = std::move(exported.pem);
    if (pem.empty()) error = exported.reason;
    return !pem.empty();
}

std::optional<StoreCertificatePem> exportClientStoreCertificate(WsManClient& client, bool verbose) {
    // Declared before the selection and so destroyed after it: choice, key check, export and the
    // release of the certificate all happen while the guard lives.
    ImpersonationGuard guard = impersonateActiveUser(verbose);
    if (!guard.ok) {
        fail(client,
             "Certificate authentication requires an interactive user session. No active logged-in user was "
             "found to impersonate for cert-store access.");
        return std::nullopt;
    }
    CertificateSelection selection;
    selection.verbose = verbose;
    if (!openClientCertificate(selection, client)) return std::nullopt;
    StoreCertificatePem exported;
    std::string error;
    // The key is exported only once the certificate has been written, so a failed certificate
    // never brings its private key into memory here.
    if (!storeCertificateToPem(*selection.certificate, exported.certificate))
        error = "the certificate could not be written as PEM";
    else
        exportStoreKeyToOpenSsl(*selection.certificate, exported.privateKey, error);
    if (!error.empty()) {
        if (verbose) std::cerr << "Export failed: " << error << std::endl;
        fail(client, "Export failed: " + error);
        return std::nullopt;
    }
    return exported;
}

void registerStoreCertificateExporter() { setStoreCertificateExporter(exportClientStoreCertificate); }

}  // namespace pelk
