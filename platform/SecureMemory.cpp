#include "platform/SecureMemory.h"

#include <string.h>

namespace platform {

void secureZero(void* bytes, std::size_t length) {
    if (bytes != nullptr && length > 0) explicit_bzero(bytes, length);
}

}  // namespace platform
