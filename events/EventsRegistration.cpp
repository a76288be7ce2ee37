#include "events/EventsRegistration.h"

#include "events/DiscoverCommand.h"

namespace vantrel::events {

void registerCommands(CommandRegistry& registry) {
    registry.add({"discover", CommandMode::text, discoverText});
    registry.add({"discover", CommandMode::json, discoverJson});
}

}  // namespace vantrel::events
