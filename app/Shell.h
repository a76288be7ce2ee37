// The interactive shell: reads commands at the "vantrel>" prompt and runs
// each through the text routing.
#pragma once

#include "core/CmdOption.h"
#include "core/CommandRegistry.h"

#include <string>
#include <vector>

namespace vantrel {

// Reads commands at the "vantrel>" prompt until an empty line, "exit" or "quit".
int runShell(const CommandRegistry& registry, const CCmdOption& startOptions);

// Splits a shell line into words at blanks.
std::vector<std::string> splitShellLine(const std::string& line);

}  // namespace vantrel
