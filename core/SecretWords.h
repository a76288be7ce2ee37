// Command words as they may be written to a log: the passwords that some
// commands carry among their words are replaced by a mask.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace vantrel {

inline constexpr const char* kSecretMask = "********";

// The indices in `words` of the words that carry a password: the word after
// "changepassword", the fourth word of "user add <id> <password>", the third
// word of "wipedisk enable|disable <password>", the lock token of "lock" and
// of opaque-data "read"/"write", and every value word of
// "setattribute <name> <value>..." (any letter case). Ascending.
std::vector<std::size_t> secretWordPositions(std::span<const std::string> words);

// A copy of `words` with every password word masked: the word after
// "changepassword", the fourth word of "user add <id> <password>", the
// third word of "wipedisk enable|disable <password>", and every value word of
// "setattribute <name> <value>..." (any letter case).
std::vector<std::string> maskSecretWords(const std::vector<std::string>& words);

// " '<word>'" for each word, masked as above.
std::string quotedWordsForLog(const std::vector<std::string>& words);

}  // namespace vantrel
