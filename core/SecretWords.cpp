// Masking the passwords among command words before they are logged.
#include "core/SecretWords.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vantrel {

namespace {

bool sameWord(std::string_view word, std::string_view expected)
{
    return std::equal(word.begin(), word.end(), expected.begin(), expected.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

void mask(std::vector<std::string>& words, std::size_t index)
{
    if (index < words.size()) {
        words[index] = kSecretMask;
    }
}

}  // namespace

std::vector<std::string> maskSecretWords(const std::vector<std::string>& words)
{
    std::vector<std::string> masked = words;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (sameWord(words[i], "changepassword")) {
            mask(masked, i + 1);
        } else if (sameWord(words[i], "user") && i + 1 < words.size() && sameWord(words[i + 1], "add")) {
            mask(masked, i + 3);
        } else if (sameWord(words[i], "wipedisk")) {
            mask(masked, i + 2);
        } else if (sameWord(words[i], "lock")) {
            // Opaque data lock tokens guard the data as a password would.
            mask(masked, i + 2);
        } else if ((sameWord(words[i], "read") || sameWord(words[i], "write")) && i + 3 < words.size() &&
                   !sameWord(words[i + 3], "truncate")) {
            mask(masked, i + 3);
        } else if (sameWord(words[i], "setattribute")) {
            // The attribute may be a BIOS password; its name stays readable.
            for (std::size_t value = i + 2; value < words.size(); ++value) {
                mask(masked, value);
            }
            break;
        }
    }
    return masked;
}

std::string quotedWordsForLog(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : maskSecretWords(words)) {
        text += " '" + word + "'";
    }
    return text;
}

}  // namespace vantrel
