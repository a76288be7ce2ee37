// A text holding a secret (a password or a private key) that is overwritten
// with zeros before its memory is given back.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Overwrites every byte of `text` with zeros and empties it.
void wipeSecret(std::string& text);

class SecretText {
public:
    SecretText() = default;
    explicit SecretText(std::string text) : text_(std::move(text)) {}
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;
    SecretText(SecretText&& other) noexcept : text_(std::move(other.text_)) { wipeSecret(other.text_); }
    SecretText& operator=(SecretText&& other) noexcept;
    ~SecretText() { wipeSecret(text_); }

    const std::string& str() const { return text_; }
    std::string_view view() const { return text_; }
    bool empty() const { return text_.empty(); }

private:
    std::string text_;
};

}  // namespace platform
