// Test fixture pieces: captures what the help printers write to standard
// output and standard error, and sets up the thread's command context.
#pragma once

#include "core/CmdOption.h"

#include <functional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace vantrel::testing {

struct HelpOutput {
    std::string out;
    std::string err;
};

// Runs `action` with std::cout and std::cerr redirected into strings.
HelpOutput captureHelp(const std::function<void()>& action);

// Initialises the thread's context with `words` and, when `targetPath` is not
// empty, a -t path; sets the shell flag. Reset by resetContext().
void setContext(const std::vector<std::string>& words, const std::string& targetPath = "", bool shell = false);
void resetContext();

// Routes the words of the thread's context to help as the command line does:
// no words print the usage text, a last "help" asks from position 0, a first
// "help" from position 1. Gives the help's result.
int routeHelp(const std::vector<std::string>& words);

}  // namespace vantrel::testing
