#include "app/Shell.h"

#include "app/TextCommandRouting.h"
#include "cim/core/ChangeAccount.h"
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
        // Leaving needs no host and no valid option: a line whose options
        // would be refused must not keep the user in the shell, and nothing
        // of it is acted on (a -o file started afresh, a -ji file read).
        const std::string first = firstCommandWord(lineWords);
        if (first == "exit" || first == "quit") return 0;
        std::vector<std::string> commandWords;
        const int parsed = parseArguments(lineWords, options, commandWords);
        // Any other refused line runs nothing: its messages are out, and a
        // command run on options the parser refused (no host, clashing
        // authentication) would act on settings the user never gave.
        if (parsed == -1 || commandWords.empty()) continue;
        // Answered by the parser (the version banner): nothing is left to run.
        if (parsed == 1) {
            std::cout << "\n";
            continue;
        }
        context.initialize(options, commandWords);
        // Each line is a command of its own: what it changes, and what its
        // undo then decides, is its own and no earlier line's.
        const pelk::ChangeAccount account;
        dispatchTextCommand(registry);
        std::cout << "\n";
    }
}

}  // namespace vantrel
