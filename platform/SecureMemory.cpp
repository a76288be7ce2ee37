/*
 * Zeroes memory with explicit_bzero; a string is first resized to its capacity, which cannot
 * reallocate, so stale tail bytes go too.
 */
#include "platform/SecureMemory.h"

#include <string.h>

namespace platform {

void secureZero(void* bytes, std::size_t length) {
    if (bytes != nullptr && length > 0) explicit_bzero(bytes, length);
}

void secureWipe(std::string& text) noexcept {
    text.resize(text.capacity());
    secureZero(text.data(), text.size());
    text.clear();
}

}  // namespace platform
