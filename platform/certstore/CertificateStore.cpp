/*
 * Maps certificate stores onto folders: open() finds a store's folder under the installation root,
 * certificates() loads its PEM files, and remove() deletes one certificate with its key and export
 * mark. A loaded certificate carries its file path, from which the key and mark paths are derived
 * by changing the extension. The root is worked out at each call unless a test has set one, and a
 * mutex guards that setting.
 */
#include "platform/certstore/CertificateStore.h"

#include "platform/ProcessInfo.h"

#include <openssl/pem.h>

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <strings.h>

namespace platform::certstore {
namespace {

std::mutex rootMutex;
std::filesystem::path testRoot;

std::optional<StoreCertificate> readCertificate(const std::filesystem::path& file) {
    std::unique_ptr<FILE, int (*)(FILE*)> stream(std::fopen(file.c_str(), "rb"), std::fclose);
    if (!stream) return std::nullopt;
    X509Ptr certificate(PEM_read_X509(stream.get(), nullptr, nullptr, nullptr));
    if (!certificate) return std::nullopt;
    return StoreCertificate(std::move(certificate), file);
}

}  // namespace

StoreCertificate::StoreCertificate(X509Ptr certificate, std::filesystem::path file)
    : certificate_(std::move(certificate)), file_(std::move(file)) {}

std::filesystem::path StoreCertificate::keyFile() const {
    std::filesystem::path key = file_;
    // Only the last extension changes: "web.srv.pem" gives "web.srv.key".
    return key.replace_extension(".key");
}

std::optional<CertificateStore> CertificateStore::open(const std::string& name, Access access) {
    std::filesystem::path stores = installationRoot() / "certs" / "store";
    std::error_code error;
    // A folder that cannot be opened yields an end iterator, so the loop is skipped and the store
    // counts as not found.
    for (const auto& entry : std::filesystem::directory_iterator(stores, error)) {
        if (entry.is_directory(error) && ::strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0)
            return CertificateStore(entry.path(), access);
    }
    return std::nullopt;
}

std::vector<StoreCertificate> CertificateStore::certificates() const {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, error))
        if (entry.path().extension() == ".pem" && entry.is_regular_file(error)) files.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes the enumeration repeatable.
    std::sort(files.begin(), files.end());
    std::vector<StoreCertificate> found;
    for (const auto& file : files)
        if (auto certificate = readCertificate(file)) found.push_back(std::move(*certificate));
    return found;
}

bool CertificateStore::remove(const StoreCertificate& certificate) const {
    // The certificate must lie directly in this store's folder; one loaded from another store is
    // refused.
    if (access_ != Access::ReadWrite || certificate.file().parent_path() != folder_) return false;
    std::error_code error;
    std::filesystem::path mark = certificate.file();
    std::filesystem::remove(mark.replace_extension(".noexport"), error);
    std::filesystem::remove(certificate.keyFile(), error);
    return std::filesystem::remove(certificate.file(), error);
}

std::filesystem::path installationRoot() {
    std::lock_guard lock(rootMutex);
    if (!testRoot.empty()) return testRoot;
    // A program at /opt/app/bin/tool gives /opt/app.
    return executablePath().parent_path().parent_path();
}

void setInstallationRootForTesting(const std::filesystem::path& root) {
    std::lock_guard lock(rootMutex);
    testRoot = root;
}

}  // namespace platform::certstore
