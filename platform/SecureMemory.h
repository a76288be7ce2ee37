// Overwriting secrets in memory in a way the compiler may not drop. The one
// wipe primitive: platform::Secret uses it, and so does every buffer that must
// hold a secret in a shape a Secret cannot (a fixed array a C interface reads).
#pragma once

#include <cstddef>

namespace platform {

void secureZero(void* bytes, std::size_t length);

}  // namespace platform
