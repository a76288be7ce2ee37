/*
 * Turns the text of an authentication challenge into a map from names to values. One forward scan
 * finds the next equals sign, looks back for where the name starts and ahead for the value, then
 * goes on behind that value. Text that cannot be completed ends the scan, and the pairs found so
 * far are still returned.
 */
#include "wsman/transport/AuthParams.h"

namespace pelk {
namespace {

bool isNameDelimiter(char c) { return c == ' ' || c == ',' || c == '\t'; }
bool isBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view trimBlanks(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::map<std::string, std::string> parseAuthParams(std::string_view text)
{
    std::map<std::string, std::string> params;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t eq = text.find('=', pos);
        if (eq == std::string_view::npos)
            break;
        std::size_t nameStart = pos;
        // Going back only to the nearest delimiter drops the scheme word: in "Digest realm=..."
        // the name starts at index 7, after the blank.
        for (std::size_t i = eq; i > pos; --i) {
            if (isNameDelimiter(text[i - 1])) {
                nameStart = i;
                break;
            }
        }
        std::string name(text.substr(nameStart, eq - nameStart));
        std::size_t value = eq + 1;
        while (value < text.size() && isBlank(text[value]))
            ++value;
        if (value >= text.size())
            break;
        if (text[value] == '"') {
            const std::size_t close = text.find('"', value + 1);
            if (close == std::string_view::npos)
                break;
            params[name] = std::string(text.substr(value + 1, close - value - 1));
            pos = close + 1;
            continue;
        }
        const std::size_t comma = text.find(',', value);
        // Without a further comma the length is npos - value, which substr cuts down to the rest
        // of the text.
        params[name] = std::string(trimBlanks(text.substr(value, comma - value)));
        if (comma == std::string_view::npos)
            break;
        pos = comma + 1;
    }
    return params;
}

}  // namespace pelk
