// Turns the argument words of one invocation (or one shell line) into an option
// record and command words, with every check of the options and their combinations.
#pragma once

#include "core/CmdOption.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// -1: invalid input; 0: parsed, run the command; 1: fully handled here (the
// version banner was printed). Exceptions of the handlers and of the result
// reporter pass through.
int parseArguments(std::vector<std::string> args, CCmdOption& record, std::vector<std::string>& commandWords);

// The first command word of `args`: the first word past the options and the
// value words they take, none of them checked; empty when there is none. A
// shell line leaves by it whatever its options hold.
std::string firstCommandWord(const std::vector<std::string>& args);

// The positions in `args`, in order, of the words that carry a password (the
// value after every -P, the command words of secretWordPositions), read without parsing
// anything, for the program's start to overwrite before it reads any input:
// every word the parser would take as a password, and more where it would
// stop early (a refused option, JSON input).
std::vector<std::size_t> passwordWordPositions(const std::vector<std::string>& args);

// Whether `args` ask for JSON input (-ji or -jdo among the options), read
// without parsing anything: for answers due before the arguments are.
bool asksForJsonInput(const std::vector<std::string>& args);

// The value word after the option at `index`, when there is one that does not
// begin with "-"; otherwise reports the missing value with `code`.
std::optional<std::string> getOptionValue(const std::vector<std::string>& args, std::size_t index,
                                          const std::string& valueName, int code);

int validateCommand(CCmdOption& record, const std::vector<std::string>& commandWords);
int checkOptionConflicts(CCmdOption& record);
int checkTargets(const CCmdOption& record);
int checkDiscoverOptions(const CCmdOption& record, const std::vector<std::string>& commandWords);
bool needsNoHost(const std::vector<std::string>& commandWords);
void reportOptionError(const CCmdOption& record, const std::string& message);
void printVersionBanner();

}  // namespace vantrel
