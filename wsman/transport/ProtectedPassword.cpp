#include "wsman/transport/ProtectedPassword.h"

#include <openssl/crypto.h>

#include <cstdio>

#include "platform/protect/MemoryProtect.h"
#include "wsman/transport/Base64.h"

namespace pelk {

platform::SecretText decryptProtectedPassword(std::string_view protectedText)
{
    std::vector<unsigned char> block = base64Decode(protectedText);
    int error = platform::kProtectErrorInvalidData;
    std::optional<platform::SecretText> password;
    if (!block.empty())
        password = platform::unprotectMemory(block, error);
    OPENSSL_cleanse(block.data(), block.size());
    if (!password) {
        std::fprintf(stderr, "Decryption failed. Error: %d\n", error);
        return platform::SecretText();
    }
    return std::move(*password);
}

}  // namespace pelk
