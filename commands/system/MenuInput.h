// Console reads of the interactive menus: a character or a word after blanks
// and line ends, the pieces of a comma-separated word, and a secret that is
// wiped when it goes out of scope.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// True when the thread's command words are "<commandWord> manage". Otherwise
// false, after the help of the command when its first word is `commandWord`.
// std::runtime_error when the thread's context is not initialised.
bool menuRequested(const std::string& commandWord);

// The number at the start of a typed text (std::stoi: blanks and a sign
// before it, anything after it); nothing when there is none or it does not fit.
std::optional<std::int32_t> parseMenuNumber(const std::string& text);

// One character from standard input after blanks and line ends; false at end
// of input.
bool readMenuChar(char& c);
// One blank-separated word after blanks and line ends; false at end of input.
bool readMenuWord(std::string& word);
// Drops what is left of the current input line, so that a masked read that
// follows starts with what the user types next, not with a pending line end.
void discardRestOfLine();

// The pieces of `text` between commas, in order: a trailing comma adds no
// piece, two commas in a row give an empty one.
std::vector<std::string> splitAtCommas(const std::string& text);

// A password typed at a masked prompt; its bytes are overwritten with zeros
// when it goes out of scope.
class SecretText {
public:
    explicit SecretText(std::string text) : text_(std::move(text)) {}
    ~SecretText();
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Reads a password at `prompt` without echo. An empty result means no usable
// password: nothing was typed, or the input ended before the line did.
SecretText readPassword(const std::string& prompt);

}  // namespace vantrel
