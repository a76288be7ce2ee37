// Console reads of the interactive menus.
#include "commands/MenuInput.h"

#include "commands/MaskedInput.h"
#include "core/CmdOption.h"
#include "core/CommandContext.h"
#include "help/Help.h"

#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>

namespace vantrel {

bool menuRequested(const std::string& commandWord)
{
    const CommandContext& context = CommandContext::current();
    const std::vector<std::string>& words = context.words;
    // The empty test must come first, since words[0] needs at least one word.
    if (words.empty() || words[0] != commandWord) {
        return false;
    }
    // Words after "manage" are not checked, so they do not stop the menu.
    if (words.size() < 2 || words[1] != "manage") {
        doHelp(0);
        return false;
    }
    return true;
}

std::optional<std::int32_t> parseMenuNumber(const std::string& text)
{
    try {
        // "12abc" gives 12, while "abc" and "99999999999" make std::stoi throw, and the catch
        // turns both into nothing.
        return std::stoi(text);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool readMenuChar(char& c)
{
    return static_cast<bool>(std::cin >> c);
}

bool readMenuWord(std::string& word)
{
    return static_cast<bool>(std::cin >> word);
}

void discardRestOfLine()
{
    if (std::cin) {
        // The maximum count lifts the length limit, so this reads up to and including the line
        // end, or to the end of input.
        std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
}

std::vector<std::string> splitAtCommas(const std::string& text)
{
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    // "a,,b," gives "a", "" and "b"; an empty text gives no pieces at all.
    while (std::getline(stream, piece, ',')) {
        pieces.push_back(piece);
    }
    return pieces;
}

platform::Secret readPassword(const std::string& prompt)
{
    bool ended = false;
    platform::Secret password(readMaskedInput(prompt, &ended));
    // Ctrl-D and Ctrl-C also set this flag on a terminal, so a cancelled prompt gives an empty
    // password.
    if (ended) {
        // A line cut short by the end of input is not a password anyone chose.
        password.clear();
    }
    return password;
}

void say(const char* text)
{
    std::cout << text << std::flush;
}

bool isYes(char answer)
{
    return answer == 'Y' || answer == 'y';
}

}  // namespace vantrel
