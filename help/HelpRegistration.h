// What the help library adds to the command registry: the help of the
// command words ("help ...", "... help" and a command's missing sub-word).
#pragma once

#include "core/CommandRegistry.h"

namespace vantrel::help {

void registerCommands(CommandRegistry& registry);

}  // namespace vantrel::help
