// Byte-wise UTF-8 repair of text bound for a JSON document.
#include "core/ValidUtf8.h"

#include <cstddef>
#include <cstdint>

namespace vantrel {
namespace {

// The UTF-8 form of U+FFFD, the replacement character.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

// The length of the valid UTF-8 sequence at the start of `text`, 0 when its
// first byte starts none (RFC 3629: shortest form, no surrogates, at most
// U+10FFFF).
std::size_t validSequenceLength(std::string_view text)
{
    // char may be signed; the cast keeps bytes from 0x80 up from comparing as negative numbers.
    const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    // Reads the first byte unchecked, so callers must pass text that is not empty.
    const std::uint8_t lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    std::uint8_t low = 0x80;  // the second byte's range, narrowed where the lead alone allows a bad form
    std::uint8_t high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // overlong
        if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;   // overlong
        if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;  // a continuation byte, an overlong C0/C1 lead, or F5..FF
    }
    // The size test comes first, so a sequence cut off at the end of the text is never read past.
    // For ED A0 80, a surrogate, high is 0x9F and the second byte 0xA0 exceeds it, so the result
    // is 0.
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    // Only the second byte has a narrowed range; later ones may be any continuation byte.
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) {
            return 0;
        }
    }
    return length;
}

bool isValidUtf8(std::string_view text)
{
    while (!text.empty()) {
        const std::size_t length = validSequenceLength(text);
        if (length == 0) {
            return false;
        }
        text.remove_prefix(length);
    }
    return true;
}

// The view points into the value's own storage, so it must not outlive the value. Its length comes
// from the two pointers, which keeps embedded zero bytes in the text.
std::string_view stringOf(const Json::Value& value)
{
    const char* begin = nullptr;
    const char* end = nullptr;
    value.getString(&begin, &end);
    return begin == nullptr ? std::string_view() : std::string_view(begin, static_cast<std::size_t>(end - begin));
}

}  // namespace

std::string validUtf8(std::string_view text)
{
    std::string repaired;
    repaired.reserve(text.size());
    while (!text.empty()) {
        const std::size_t length = validSequenceLength(text);
        // Only one byte is dropped per failure, so good text right after it survives. E2 82 41
        // fails at E2, then at 82, and gives two replacement characters followed by "A". Each
        // replacement takes three bytes, so the result can outgrow the reserved size.
        if (length == 0) {
            repaired += kReplacement;
            text.remove_prefix(1);
            continue;
        }
        repaired.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return repaired;
}

bool holdsValidUtf8(const Json::Value& value)
{
    switch (value.type()) {
    case Json::stringValue:
        return isValidUtf8(stringOf(value));
    case Json::arrayValue:
    case Json::objectValue:
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Only object members have names to check. The call recurses into nested values, and
            // the first bad text ends the whole search.
            if ((value.isObject() && !isValidUtf8(it.name())) || !holdsValidUtf8(*it)) {
                return false;
            }
        }
        return true;
    case Json::nullValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        return true;
    }
    return true;
}

// Builds a repaired copy and leaves the argument unchanged; toJsonText pays for this copy only
// when holdsValidUtf8 has returned false.
Json::Value withValidUtf8(const Json::Value& value)
{
    switch (value.type()) {
    case Json::stringValue:
        return Json::Value(validUtf8(stringOf(value)));
    case Json::arrayValue: {
        Json::Value repaired(Json::arrayValue);
        for (const Json::Value& element : value) {
            repaired.append(withValidUtf8(element));
        }
        return repaired;
    }
    case Json::objectValue: {
        Json::Value repaired(Json::objectValue);
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Different names can become equal once repaired, such as the single bytes 80 and 81;
            // the member visited last then keeps the key.
            repaired[validUtf8(it.name())] = withValidUtf8(*it);
        }
        return repaired;
    }
    case Json::nullValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        return value;
    }
    return value;
}

}  // namespace vantrel
