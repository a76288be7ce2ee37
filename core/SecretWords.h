// Command words as they may be written to a log: the passwords that some
// commands carry among their words are replaced by a mask.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

inline constexpr const char* kSecretMask = "********";

// A copy of `words` with every password word masked: the word after
// "changepassword", the fourth word of "user add <id> <password>", the
// third word of "wipedisk enable|disable <password>", and every value word of
// "setattribute <name> <value>..." (any letter case).
std::vector<std::string> maskSecretWords(const std::vector<std::string>& words);

// " '<word>'" for each word, masked as above.
std::string quotedWordsForLog(const std::vector<std::string>& words);

}  // namespace vantrel
