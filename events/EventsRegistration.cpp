/*
 * Fills the given registry with one entry for each pair of command word and mode, which is why
 * discover is added twice, with different handlers.
 */
#include "events/EventsRegistration.h"

#include "events/DiscoverCommand.h"
#include "events/ListenEventsCommand.h"
#include "events/ParseAlertCommand.h"

namespace vantrel::events {

void registerCommands(CommandRegistry& registry) {
    registry.add({"discover", CommandMode::text, discoverText});
    registry.add({"discover", CommandMode::json, discoverJson});
    registry.add({"listenevents", CommandMode::text, doListenEvents});
    registry.add({"parsealert", CommandMode::json, parseAlertJson});
}

}  // namespace vantrel::events
