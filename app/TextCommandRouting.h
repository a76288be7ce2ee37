// Text-mode routing: hands the command words of the thread's CommandContext to
// the registered handler that serves them.
#pragma once

#include "core/CommandRegistry.h"

#include <string>

namespace vantrel {

// Routes the current command and resets the thread's context afterwards. Returns
// 0 on success, else the failing handler's result. Throws std::runtime_error when
// the context is not initialised; exceptions of the fixed words' handlers pass
// through without the reset.
int dispatchTextCommand(const CommandRegistry& registry);

// Runs the handler of a fixed command word, or dispatchOtherCommand for any other.
int dispatchCommand(const CommandRegistry& registry, const std::string& word);

// "indication", "powerscheduler" (any letter case), else the target path. Failures
// thrown there are reported (5002 for a lost connection, 4114 otherwise) as -1.
int dispatchOtherCommand(const CommandRegistry& registry, const std::string& word);

}  // namespace vantrel
