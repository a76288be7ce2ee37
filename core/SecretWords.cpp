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

void addPosition(std::vector<std::size_t>& positions, std::size_t index, std::size_t count)
{
    if (index < count) {
        positions.push_back(index);
    }
}

}  // namespace

std::vector<std::size_t> secretWordPositions(std::span<const std::string> words)
{
    std::vector<std::size_t> positions;
    const std::size_t count = words.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (sameWord(words[i], "changepassword")) {
            addPosition(positions, i + 1, count);
        } else if (sameWord(words[i], "user") && i + 1 < count && sameWord(words[i + 1], "add")) {
            addPosition(positions, i + 3, count);
        } else if (sameWord(words[i], "wipedisk")) {
            addPosition(positions, i + 2, count);
        } else if (sameWord(words[i], "lock")) {
            // Opaque data lock tokens guard the data as a password would.
            addPosition(positions, i + 2, count);
        } else if ((sameWord(words[i], "read") || sameWord(words[i], "write")) && i + 3 < count &&
                   !sameWord(words[i + 3], "truncate")) {
            addPosition(positions, i + 3, count);
        } else if (sameWord(words[i], "setattribute")) {
            // The attribute may be a BIOS password; its name stays readable.
            for (std::size_t value = i + 2; value < count; ++value) {
                positions.push_back(value);
            }
            break;
        }
    }
    // Rules may name a word twice, or one before an earlier rule's word.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

std::vector<std::string> maskSecretWords(const std::vector<std::string>& words)
{
    std::vector<std::string> masked = words;
    for (std::size_t index : secretWordPositions(words)) {
        masked[index] = kSecretMask;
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
