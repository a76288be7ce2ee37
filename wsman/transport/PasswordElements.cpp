// Masking password element values in request text.
#include "wsman/transport/PasswordElements.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace pelk {

namespace {

struct TagMarks {
    std::string_view open;
    std::string_view close;
};

// Plain markup, and markup escaped into the text of another element.
constexpr TagMarks kMarks[] = {{"<", ">"}, {"&lt;", "&gt;"}};

bool sameIgnoringCase(std::string_view a, std::string_view b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

bool isNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.' || c == ':';
}

std::string_view maskedLocalPart(std::string_view qualifiedName)
{
    const std::size_t colon = qualifiedName.rfind(':');
    return colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
}

bool isSelectorElementName(std::string_view qualifiedName)
{
    return sameIgnoringCase(maskedLocalPart(qualifiedName), "Selector");
}

// A selector is a key of the addressed instance; the provisioning service's
// TOTPToken key opens that service as a password would.
bool namesSecretSelector(std::string_view attributes)
{
    for (std::string_view quote : {std::string_view("\""), std::string_view("'"), std::string_view("&quot;")}) {
        std::string pattern = "Name=" + std::string(quote) + "TOTPToken" + std::string(quote);
        const auto found = std::search(attributes.begin(), attributes.end(), pattern.begin(), pattern.end(),
                                       [](char x, char y) {
                                           return std::tolower(static_cast<unsigned char>(x)) ==
                                                  std::tolower(static_cast<unsigned char>(y));
                                       });
        if (found != attributes.end()) {
            return true;
        }
    }
    return false;
}

void maskWith(std::string& text, const TagMarks& marks)
{
    std::size_t pos = 0;
    while ((pos = text.find(marks.open, pos)) != std::string::npos) {
        const std::size_t nameStart = pos + marks.open.size();
        std::size_t nameEnd = nameStart;
        while (nameEnd < text.size() && isNameChar(text[nameEnd])) {
            ++nameEnd;
        }
        pos = std::max(nameEnd, nameStart + 1);
        const std::string name = text.substr(nameStart, nameEnd - nameStart);
        if (name.empty()) {
            continue;
        }
        const std::size_t tagEnd = text.find(marks.close, nameEnd);
        const bool secretSelector = tagEnd != std::string::npos && isSelectorElementName(name) &&
                                    namesSecretSelector(std::string_view(text).substr(nameEnd, tagEnd - nameEnd));
        if (!secretSelector && !isPasswordElementName(name)) {
            continue;
        }
        if (tagEnd == std::string::npos) {
            return;
        }
        const std::size_t contentStart = tagEnd + marks.close.size();
        pos = contentStart;
        if (text[tagEnd - 1] == '/') {
            continue;  // an empty element
        }
        const std::string closing = std::string(marks.open) + "/" + name;
        std::size_t contentEnd = text.find(closing, contentStart);
        if (contentEnd == std::string::npos) {
            contentEnd = text.size();
        }
        if (contentEnd > contentStart) {
            text.replace(contentStart, contentEnd - contentStart, kPasswordMask);
            pos = contentStart + kPasswordMask.size();
        }
    }
}

}  // namespace

bool isPasswordElementName(std::string_view qualifiedName)
{
    const std::size_t colon = qualifiedName.rfind(':');
    const std::string_view local = colon == std::string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
    // SetBIOSAttribute sends a BIOS password as its AttributeValue, and the
    // request does not say which attributes are passwords: every value goes.
    // The Wi-Fi endpoint settings carry their keys in replies, and an opaque
    // data lock token opens the data to whoever holds it, and the provisioning
    // service's TOTPToken opens that service. A shared credential's Secret is
    // the one-time password of the text console.
    return sameIgnoringCase(local, "UserPassword") || sameIgnoringCase(local, "Password") ||
           sameIgnoringCase(local, "AttributeValue") || sameIgnoringCase(local, "PSKPassPhrase") ||
           sameIgnoringCase(local, "PSKValue") || sameIgnoringCase(local, "Keys") ||
           sameIgnoringCase(local, "LockToken") || sameIgnoringCase(local, "TOTPToken") ||
           sameIgnoringCase(local, "Secret");
}

std::string maskPasswordElements(std::string text)
{
    for (const TagMarks& marks : kMarks) {
        maskWith(text, marks);
    }
    return text;
}

}  // namespace pelk
