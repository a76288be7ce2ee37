// The -encrypt password: the base64 text of a block protected for the current
// user (platform/protect), unprotected only while an authorization value is built.
#pragma once

#include <string_view>

#include "platform/Secret.h"

namespace pelk {

// The password held by `protectedText`. On failure it writes "Decryption failed.
// Error: " and the error number to standard error and returns the empty text.
platform::Secret decryptProtectedPassword(std::string_view protectedText);

}  // namespace pelk
