/*
 * Turns an argument list into one line of display text and builds a single argument from pieces,
 * keeping no state between calls.
 */
#include "redirection/CommandLine.h"

namespace vantrel {

std::string joinCommandLine(const std::vector<std::string>& words)
{
    std::string line;
    for (const std::string& word : words) {
        // Only a blank brings quoting and escaping: a "b" becomes "a \"b\"", x"y stays as it is,
        // and an empty word leaves just its blank.
        if (!word.empty() && word.find(' ') != std::string::npos) {
            line += '"';
            for (char c : word) {
                if (c == '"' || c == '\\') {
                    line += '\\';
                }
                line += c;
            }
            line += '"';
        } else {
            line += word;
        }
        line += ' ';
    }
    return line;
}

std::vector<std::string>& appendConcatenatedArgument(std::vector<std::string>& words,
                                                     const std::vector<std::string>& pieces)
{
    std::string word;
    for (const std::string& piece : pieces) {
        word += piece;
    }
    words.push_back(std::move(word));
    return words;
}

}  // namespace vantrel
