// The private key of a store certificate, used only inside the store: the
// check that it can be used without any user interaction, signing, and the
// export of an exportable key. A key marked by a "<name>.noexport" file beside
// it is not exportable.
#pragma once

#include "platform/certstore/CertificateStore.h"
#include "platform/Secret.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform::certstore {

// 0 when the key is present, unencrypted and belongs to the certificate;
// otherwise a system error number (ENOENT: no key, EACCES: unreadable,
// EINVAL: not a usable key for this certificate).
int acquirePrivateKey(const StoreCertificate& certificate);

// Signs `data` with the key, hashing it with `digest` ("SHA256", ...; empty
// for keys that hash themselves, such as Ed25519). Empty on failure.
std::vector<std::uint8_t> signWithKey(const StoreCertificate& certificate, const std::string& digest,
                                      const std::vector<std::uint8_t>& data);

struct KeyExport {
    Secret pem;      // unencrypted PKCS#8 PEM; empty when the key was not exported
    int error = 0;       // the acquire error, 0 when the key was reached
    std::string reason;  // why it was not exported
};
KeyExport exportPrivateKey(const StoreCertificate& certificate);

}  // namespace platform::certstore
