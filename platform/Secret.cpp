#include "platform/Secret.h"

#include "platform/CoreDumpWithholding.h"
#include "platform/SecureMemory.h"

namespace platform {
namespace {

// The capacity, not only the size, may hold parts of an earlier, longer value.
void wipeText(std::string& text) noexcept
{
    text.resize(text.capacity());
    secureZero(text.data(), text.size());
    text.clear();
}

}  // namespace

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
    wipeText(text);
}

Secret::Secret(Secret&& other) noexcept : text_(std::move(other.text_)) { wipeText(other.text_); }

Secret& Secret::operator=(Secret&& other) noexcept
{
    if (this == &other)
        return *this;
    wipeText(text_);
    if (other.text_.size() <= text_.capacity())
        text_.assign(other.text_);
    else
        text_.swap(other.text_);
    wipeText(other.text_);
    return *this;
}

Secret::~Secret() { wipeText(text_); }

void Secret::clear() noexcept { wipeText(text_); }

bool Secret::equals(std::string_view other) const noexcept
{
    const std::string_view mine = text_;
    unsigned char difference = mine.size() == other.size() ? 0 : 1;
    const std::size_t length = mine.size() < other.size() ? mine.size() : other.size();
    for (std::size_t i = 0; i < length; ++i)
        difference |= static_cast<unsigned char>(mine[i] ^ other[i]);
    return difference == 0;
}

}  // namespace platform
