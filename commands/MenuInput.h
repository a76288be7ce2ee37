// Console reads of the interactive menus: a character or a word after blanks
// and line ends, the pieces of a comma-separated word, and a password read
// without echo into a platform::Secret.
#pragma once

#include "platform/Secret.h"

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
// Prints a prompt or a menu line at once (no line end added).
void say(const char* text);
// True for a "Y" or "y" answer.
bool isYes(char answer);
// One blank-separated word after blanks and line ends; false at end of input.
bool readMenuWord(std::string& word);
// Drops what is left of the current input line, so that a masked read that
// follows starts with what the user types next, not with a pending line end.
void discardRestOfLine();

// The pieces of `text` between commas, in order: a trailing comma adds no
// piece, two commas in a row give an empty one.
std::vector<std::string> splitAtCommas(const std::string& text);

// Reads a password at `prompt` without echo. An empty result means no usable
// password: nothing was typed, or the input ended before the line did.
platform::Secret readPassword(const std::string& prompt);

}  // namespace vantrel
