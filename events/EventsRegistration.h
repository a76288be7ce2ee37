// What the event and discovery library adds to the command registry: the
// discover command in text and JSON mode, listenevents in text mode and
// parsealert in JSON mode.
#pragma once

#include "core/CommandRegistry.h"

namespace vantrel::events {

void registerCommands(CommandRegistry& registry);

}  // namespace vantrel::events
