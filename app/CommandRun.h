// One command from start to end: the shell or one of the two routings, with
// the program's last net for whatever a command lets out.
#pragma once

#include "core/CmdOption.h"
#include "core/CommandRegistry.h"

#include <string>
#include <vector>

namespace vantrel {

// Runs one command (or the shell for the word "shell"); never lets an exception
// out: a failure is reported and gives -1. The client libraries' process-wide
// state is released afterwards unless `releaseSharedState` is false (batch
// workers: the batch releases it once, after every worker has ended).
int runCommand(const CommandRegistry& registry, const CCmdOption& options, const std::vector<std::string>& words,
               bool releaseSharedState = true);

}  // namespace vantrel
