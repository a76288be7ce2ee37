/*
 * Decodes the base64 text and hands the block to unprotectMemory, reporting a failure on standard
 * error.
 */
#include "wsman/transport/ProtectedPassword.h"

#include <cstdio>

#include "platform/SecureMemory.h"
#include "platform/protect/MemoryProtect.h"
#include "wsman/transport/Base64.h"

namespace pelk {

platform::Secret decryptProtectedPassword(std::string_view protectedText)
{
    std::vector<unsigned char> block = base64Decode(protectedText);
    // Preset for text that decodes to nothing, where unprotectMemory is not called to set it.
    int error = platform::kProtectErrorInvalidData;
    std::optional<platform::Secret> password;
    if (!block.empty())
        password = platform::unprotectMemory(block, error);
    // Wiped before the result is checked, so the failing path clears it too.
    platform::secureZero(block.data(), block.size());
    if (!password) {
        std::fprintf(stderr, "Decryption failed. Error: %d\n", error);
        return platform::Secret();
    }
    return std::move(*password);
}

}  // namespace pelk
