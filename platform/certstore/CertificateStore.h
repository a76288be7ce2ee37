// The user's certificate stores: a folder per store under
// <installation>/certs/store/<StoreName>/ holding PEM certificates
// ("<name>.pem"), each with its private key beside it ("<name>.key"). The key
// stays in the store: callers reach it only through StoreKey's calls.
#pragma once

#include <openssl/x509.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::certstore {

struct X509Free {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
using X509Ptr = std::unique_ptr<X509, X509Free>;

// One certificate of a store; the caller owns it, also after the store is closed.
class StoreCertificate {
public:
    StoreCertificate(X509Ptr certificate, std::filesystem::path file);
    X509* x509() const { return certificate_.get(); }
    // The certificate file; the key and its export mark share its stem.
    const std::filesystem::path& file() const { return file_; }
    std::filesystem::path keyFile() const;

private:
    X509Ptr certificate_;
    std::filesystem::path file_;
};

class CertificateStore {
public:
    enum class Access { ReadOnly, ReadWrite };

    // The store `name` (matched ignoring case, as store names are); nothing
    // when its folder does not exist.
    static std::optional<CertificateStore> open(const std::string& name, Access access);

    // Every readable certificate, in file-name order (the store's enumeration order).
    std::vector<StoreCertificate> certificates() const;
    // Deletes the certificate with its key; false on a read-only store or a failure.
    bool remove(const StoreCertificate& certificate) const;

private:
    CertificateStore(std::filesystem::path folder, Access access) : folder_(std::move(folder)), access_(access) {}
    std::filesystem::path folder_;
    Access access_;
};

// The installation folder: the parent of the program's folder.
std::filesystem::path installationRoot();
// Points the installation root elsewhere; an empty path restores the default.
void setInstallationRootForTesting(const std::filesystem::path& root);

}  // namespace platform::certstore
