// Per-user protection of a password handed to the program in protected form
// (-encrypt). A caller running as the same user protects the password with
// protectPassword and passes the resulting text; the program unprotects it only
// while it builds an authorization value. The key is the user's own, kept in a
// file only that user can read, so another user cannot unprotect the text.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Secret.h"

namespace platform {

// Error numbers of a failed protect or unprotect, in the style of system error codes.
constexpr int kProtectErrorNoKey = 2;         // the user's key file does not exist
constexpr int kProtectErrorAccessDenied = 5;  // the key file is not the user's own (owner or mode)
constexpr int kProtectErrorInvalidData = 13;  // the block was not protected with this key, or is damaged
constexpr int kProtectErrorKeyFile = 1006;    // the key file cannot be created, read or is malformed

// Where the calling user's key lives: $HOME/.config/norvex/protect.key.
std::string protectKeyPath();

// Protects `secret` (a zero byte is appended, as the unprotected block ends with one)
// with the calling user's key, creating the key on first use. Nothing, with `error`
// set, on failure.
std::optional<std::vector<unsigned char>> protectMemory(std::string_view secret, int& error);

// Unprotects a block made by protectMemory for the same user; the text ends at the
// block's first zero byte. Nothing, with `error` set, on failure. Never creates a key.
std::optional<Secret> unprotectMemory(std::span<const unsigned char> block, int& error);

// The caller's side of -encrypt: the base64 text (no line breaks) of the protected
// password. Throws std::runtime_error when the password cannot be protected.
std::string protectPassword(std::string_view password);

}  // namespace platform
