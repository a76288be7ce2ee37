// The one holder of a secret: a password, a key passphrase, a token, a disk
// password. Its bytes are overwritten when it is destroyed or assigned, it
// cannot be printed, copies are made only on request, and the bytes are
// reached only through reveal(), so that every place that sends a secret can
// be found by name. A process that has held one makes no core dump
// (platform/CoreDumpWithholding.h).
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace platform {

class Secret {
public:
    Secret() = default;
    // Copies the text; the caller's own copy stays the caller's to wipe.
    explicit Secret(std::string_view text);
    explicit Secret(const char* text) : Secret(std::string_view(text != nullptr ? text : "")) {}
    // Takes the text over and wipes what the move may leave in `text`.
    explicit Secret(std::string&& text) noexcept;

    Secret(Secret&& other) noexcept;
    // Wipes the old value; its storage is reused when the new one fits.
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    ~Secret();

    // The one way to duplicate a secret: say so.
    Secret copy() const { return Secret(reveal()); }

    // The bytes, for the places that must send or hash them.
    std::string_view reveal() const noexcept { return text_; }
    // The same bytes with a terminating zero byte, for C interfaces.
    const char* revealCString() const noexcept { return text_.c_str(); }
    // The same bytes as the text that holds them, for interfaces that take a
    // std::string (and copy it) without another working copy on the way.
    const std::string& revealText() const noexcept { return text_; }

    bool empty() const noexcept { return text_.empty(); }
    std::size_t size() const noexcept { return text_.size(); }

    // Wipes and empties.
    void clear() noexcept;

    // Constant time in the compared length: the time tells nothing of where the
    // texts first differ.
    bool equals(std::string_view other) const noexcept;
    friend bool operator==(const Secret& a, const Secret& b) noexcept { return a.equals(b.reveal()); }

    // Never printed: a log line or dump that tries does not compile.
    friend std::ostream& operator<<(std::ostream&, const Secret&) = delete;

private:
    std::string text_;
};

}  // namespace platform
