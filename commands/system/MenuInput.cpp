// Console reads of the interactive menus.
#include "commands/system/MenuInput.h"

#include "commands/system/MaskedInput.h"

#include <iostream>
#include <limits>
#include <sstream>

namespace vantrel {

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
        std::cin.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
}

std::vector<std::string> splitAtCommas(const std::string& text)
{
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, ',')) {
        pieces.push_back(piece);
    }
    return pieces;
}

platform::Secret readPassword(const std::string& prompt)
{
    bool ended = false;
    platform::Secret password(readMaskedInput(prompt, &ended));
    if (ended) {
        // A line cut short by the end of input is not a password anyone chose.
        password.clear();
    }
    return password;
}

}  // namespace vantrel
