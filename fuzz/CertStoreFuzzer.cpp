// Any bytes as the files of a certificate store folder: a certificate, its
// private key and the template names file, split at "#--#". The first byte's
// bits wrap the certificate and the key in PEM (so DER mutations reach the
// parsers), mark the key not exportable, and name the file so that the store
// must find it among others. Then everything the lookups and the SSH
// certificate sign-in read of a store certificate: serial, template
// extensions and name, validity, the key check, signing and the key export.
#include "platform/certstore/CertificateFacts.h"
#include "platform/certstore/CertificateStore.h"
#include "platform/certstore/StoreKey.h"

#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <stdlib.h>

namespace {

namespace fs = std::filesystem;
using namespace platform::certstore;

fs::path installation;
fs::path storeFolder;

void removeInstallation() { fs::remove_all(installation); }

std::string pem(std::string_view der, const char* label)
{
    std::string base64(4 * ((der.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                                       reinterpret_cast<const unsigned char*>(der.data()), static_cast<int>(der.size()));
    std::string text = std::string("-----BEGIN ") + label + "-----\n";
    for (int at = 0; at < length; at += 64) text += base64.substr(at, 64) + "\n";
    return text + "-----END " + label + "-----\n";
}

void writeFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

std::vector<std::string_view> parts(std::string_view bytes)
{
    std::vector<std::string_view> found;
    for (std::size_t cut; found.size() < 2 && (cut = bytes.find("#--#")) != std::string_view::npos;) {
        found.push_back(bytes.substr(0, cut));
        bytes.remove_prefix(cut + 4);
    }
    found.push_back(bytes);
    found.resize(3);
    return found;
}

void useCertificate(const StoreCertificate& certificate)
{
    const X509* x509 = certificate.x509();
    const std::string serial = serialText(x509);
    if (serial.size() % 2 != 0) std::abort();
    (void)hasExtension(x509, "1.3.6.1.4.1.311.21.7");
    (void)templateName(x509);
    (void)templateNameText(x509);
    (void)registeredTemplateName(templateOid(x509));
    (void)expiredAt(x509, 0);
    (void)validAt(x509, 1'800'000'000);
    if (acquirePrivateKey(certificate) != 0) return;
    const std::vector<std::uint8_t> message{'s', 'i', 'g', 'n'};
    (void)signWithKey(certificate, "SHA256", message);
    (void)signWithKey(certificate, "", message);
    const KeyExport exported = exportPrivateKey(certificate);
    if (exported.pem.empty() == exported.reason.empty()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char folder[] = "/dev/shm/fuzz-certstore-XXXXXX";
    if (mkdtemp(folder) == nullptr) std::abort();
    installation = folder;
    storeFolder = installation / "certs" / "store" / "My";
    fs::create_directories(storeFolder);
    setInstallationRootForTesting(installation);
    std::atexit(removeInstallation);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const std::uint8_t flags = data[0];
    const std::vector<std::string_view> files = parts({reinterpret_cast<const char*>(data + 1), size - 1});
    for (const auto& entry : fs::directory_iterator(storeFolder)) fs::remove(entry.path());
    const fs::path certificateFile = storeFolder / ((flags & 8) != 0 ? "b.pem" : "a.pem");
    writeFile(certificateFile, (flags & 1) != 0 ? pem(files[0], "CERTIFICATE") : std::string(files[0]));
    writeFile(fs::path(certificateFile).replace_extension(".key"),
              (flags & 2) != 0 ? pem(files[1], "PRIVATE KEY") : std::string(files[1]));
    if ((flags & 4) != 0) writeFile(fs::path(certificateFile).replace_extension(".noexport"), "");
    if ((flags & 8) != 0) writeFile(storeFolder / "a.pem", "not a certificate");
    writeFile(installation / "certs" / "store" / "templates.txt", files[2]);

    const std::optional<CertificateStore> store = CertificateStore::open("MY", CertificateStore::Access::ReadOnly);
    if (!store) std::abort();
    for (const StoreCertificate& certificate : store->certificates()) useCertificate(certificate);
    return 0;
}
