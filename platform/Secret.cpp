/*
 * Keeps the text in one std::string and wipes that string's storage whenever the value leaves it.
 * The constructors taking a text turn core dumps off before storing any bytes, but not for an
 * empty text. A moved-from Secret is left wiped and empty.
 */
#include "platform/Secret.h"

#include "platform/CoreDumpWithholding.h"
#include "platform/SecureMemory.h"

namespace platform {

Secret::Secret(std::string_view text)
{
    if (!text.empty()) withholdCoreDumps();
    text_ = text;
}

Secret::Secret(std::string&& text) noexcept
{
    if (!text.empty()) withholdCoreDumps();
    text_ = std::move(text);
    // A short text is copied by the move, so its bytes stay behind in `text`.
    secureWipe(text);
}

Secret::Secret(Secret&& other) noexcept : text_(std::move(other.text_)) { secureWipe(other.text_); }

Secret& Secret::operator=(Secret&& other) noexcept
{
    if (this == &other)
        return *this;
    secureWipe(text_);
    // A fitting value is copied into the storage already held, which needs no allocation; a longer
    // one swaps buffers.
    if (other.text_.size() <= text_.capacity())
        text_.assign(other.text_);
    else
        text_.swap(other.text_);
    secureWipe(other.text_);
    return *this;
}

Secret::~Secret() { secureWipe(text_); }

void Secret::clear() noexcept { secureWipe(text_); }

bool Secret::equals(std::string_view other) const noexcept
{
    const std::string_view mine = text_;
    // A length mismatch is noted, yet the common part is still compared: "abc" against "abcd" runs
    // three rounds and ends with 1.
    unsigned char difference = mine.size() == other.size() ? 0 : 1;
    const std::size_t length = mine.size() < other.size() ? mine.size() : other.size();
    for (std::size_t i = 0; i < length; ++i)
        difference |= static_cast<unsigned char>(mine[i] ^ other[i]);
    return difference == 0;
}

}  // namespace platform
