#include "wsman/transport/Base64.h"

#include <openssl/evp.h>

namespace pelk {

std::string base64Encode(std::string_view bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3), '\0');
    const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                        reinterpret_cast<const unsigned char*>(bytes.data()),
                                        static_cast<int>(bytes.size()));
    out.resize(static_cast<std::size_t>(written));
    return out;
}

std::vector<unsigned char> base64Decode(std::string_view text)
{
    if (text.empty() || text.size() % 4 != 0)
        return {};
    // Padding fills at most the last two places of the last block; OpenSSL
    // decodes "=" anywhere as zero bits, so anything else is refused here.
    const std::size_t padding = text.size() - (text.find_last_not_of('=') + 1);
    if (padding > 2 || text.find('=') < text.size() - padding)
        return {};
    std::vector<unsigned char> out(3 * (text.size() / 4));
    const int written = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()),
                                        static_cast<int>(text.size()));
    if (written < 0 || static_cast<std::size_t>(written) < padding)
        return {};
    // EVP_DecodeBlock counts the padding as zero bytes; drop them.
    out.resize(static_cast<std::size_t>(written) - padding);
    return out;
}

}  // namespace pelk
