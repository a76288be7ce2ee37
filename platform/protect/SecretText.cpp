#include "platform/protect/SecretText.h"

#include <openssl/crypto.h>

namespace platform {

void wipeSecret(std::string& text)
{
    // The capacity, not only the size, may hold parts of an earlier, longer secret.
    text.resize(text.capacity());
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

SecretText& SecretText::operator=(SecretText&& other) noexcept
{
    if (this != &other) {
        wipeSecret(text_);
        text_ = std::move(other.text_);
        wipeSecret(other.text_);
    }
    return *this;
}

}  // namespace platform
