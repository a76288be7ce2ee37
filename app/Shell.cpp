#include "app/Shell.h"

#include "app/TextCommandRouting.h"
#include "core/ArgumentParser.h"
#include "core/CommandContext.h"

#include <iostream>

namespace vantrel {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::vector<std::string> splitShellLine(const std::string& line) {
    std::vector<std::string> words;
    std::string rest = line;
    while (!rest.empty()) {
        std::size_t blank = 0;
        while (blank < rest.size() && !isBlank(rest[blank])) ++blank;
        words.push_back(rest.substr(0, blank));
        if (blank == rest.size()) break;
        std::size_t next = blank;
        while (next < rest.size() && isBlank(rest[next])) ++next;
        rest.erase(0, next);
    }
    return words;
}

int runShell(const CommandRegistry& registry, const CCmdOption& startOptions) {
    std::cout << "\n" << "Vantrel Command Line Interface" << " " << "9.0.0.724" << "\n\n";
    CommandContext& context = CommandContext::instance();
    context.shellMode = true;
    for (;;) {
        CCmdOption options;
        options = startOptions;
        std::cout << "vantrel>" << std::flush;
        std::string line;
        if (!std::getline(std::cin, line)) line.clear();
        std::vector<std::string> lineWords = splitShellLine(line);
        if (lineWords.empty()) {
            std::cout << "\n";
            return 0;
        }
        std::vector<std::string> commandWords;
        // A line whose options were refused runs nothing: the messages are out.
        if (parseArguments(lineWords, options, commandWords) == -1) continue;
        if (commandWords.empty()) continue;
        if (commandWords.front() == "exit" || commandWords.front() == "quit") return 0;
        context.initialize(options, commandWords);
        dispatchTextCommand(registry);
        std::cout << "\n";
    }
}

}  // namespace vantrel
