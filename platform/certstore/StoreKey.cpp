/*
 * Uses the private key stored beside a certificate to test, sign or export. Each call starts with
 * loadKey(), which reads the key file afresh and frees the key when the call ends, so no key is
 * kept between calls. Signing reports failure as an empty vector. Export also checks the mark file
 * and hands the key text over in a Secret.
 */
#include "platform/certstore/StoreKey.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cerrno>
#include <cstdio>
#include <memory>

namespace platform::certstore {
namespace {

struct KeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

// Never asks for a passphrase: a protected key counts as unusable.
int noPassphrase(char*, int, int, void*) { return -1; }

struct LoadedKey {
    KeyPtr key;
    int error = 0;
};

LoadedKey loadKey(const StoreCertificate& certificate) {
    std::unique_ptr<FILE, int (*)(FILE*)> stream(std::fopen(certificate.keyFile().c_str(), "rb"), std::fclose);
    // A missing key file keeps its own code; every other failure to open becomes EACCES.
    if (!stream) return {nullptr, errno == ENOENT ? ENOENT : EACCES};
    KeyPtr key(PEM_read_PrivateKey(stream.get(), nullptr, noPassphrase, nullptr));
    // The key must also belong to the certificate: a readable key of another pair ends as EINVAL,
    // like a damaged or protected one.
    if (!key || X509_check_private_key(certificate.x509(), key.get()) != 1) {
        // Entries left in OpenSSL's per-thread error queue could be taken by a later caller for
        // its own failure.
        ERR_clear_error();
        return {nullptr, EINVAL};
    }
    return {std::move(key), 0};
}

// A file "srv.noexport" beside "srv.pem" bars the export; its content is not read. Signing does
// not ask for it.
bool exportable(const StoreCertificate& certificate) {
    std::filesystem::path mark = certificate.file();
    std::error_code error;
    return !std::filesystem::exists(mark.replace_extension(".noexport"), error);
}

}  // namespace

int acquirePrivateKey(const StoreCertificate& certificate) { return loadKey(certificate).error; }

std::vector<std::uint8_t> signWithKey(const StoreCertificate& certificate, const std::string& digest,
                                      const std::vector<std::uint8_t>& data) {
    LoadedKey loaded = loadKey(certificate);
    if (!loaded.key) return {};
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // A null name lets OpenSSL take the key type's default digest; Ed25519 keys accept no other
    // choice.
    const char* digestName = digest.empty() ? nullptr : digest.c_str();
    std::size_t size = 0;
    if (!context ||
        EVP_DigestSignInit_ex(context.get(), nullptr, digestName, nullptr, nullptr, loaded.key.get(), nullptr) != 1 ||
        EVP_DigestSign(context.get(), nullptr, &size, data.data(), data.size()) != 1) {
        ERR_clear_error();
        return {};
    }
    // The call without a buffer gave only an upper bound. An ECDSA signature can turn out shorter,
    // hence the second resize below.
    std::vector<std::uint8_t> signature(size);
    if (EVP_DigestSign(context.get(), signature.data(), &size, data.data(), data.size()) != 1) {
        ERR_clear_error();
        return {};
    }
    signature.resize(size);
    return signature;
}

KeyExport exportPrivateKey(const StoreCertificate& certificate) {
    KeyExport result;
    LoadedKey loaded = loadKey(certificate);
    // Stays 0 when the key loads but export is refused or fails below; `reason` tells of those
    // cases.
    result.error = loaded.error;
    if (!loaded.key) return result;
    if (!exportable(certificate)) {
        result.reason = "the private key is not exportable";
        return result;
    }
    // Secure-heap memory, so the key text is wiped when the BIO goes.
    std::unique_ptr<BIO, int (*)(BIO*)> memory(BIO_new(BIO_s_secmem()), BIO_free);
    if (!memory ||
        PEM_write_bio_PKCS8PrivateKey(memory.get(), loaded.key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1) {
        ERR_clear_error();
        result.reason = "the private key could not be written as PKCS#8";
        return result;
    }
    char* text = nullptr;
    long length = BIO_get_mem_data(memory.get(), &text);
    // `text` points into the BIO's own memory, so the Secret must take its copy before `memory` is
    // freed.
    if (length > 0) result.pem = Secret(std::string_view(text, static_cast<std::size_t>(length)));
    return result;
}

}  // namespace platform::certstore
