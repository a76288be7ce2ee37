// What the command library adds to the command registry: the walk along the
// target path in both modes and the interactive menus, and, with them, its
// target table for the core's vocabulary and the help dispatcher.
#pragma once

#include "core/CommandRegistry.h"

namespace vantrel::commands {

void registerCommands(CommandRegistry& registry);

}  // namespace vantrel::commands
