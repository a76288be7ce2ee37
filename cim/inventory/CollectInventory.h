// One pass over everything a managed system offers: the sensors and the
// registered profiles first, then the collectors of the advertised profiles in
// profile order, then every collector not run yet, then the service
// processors. Runs on the caller's thread with the caller's client; no state
// outlives the call.
#pragma once

#include "cim/inventory/InventoryCollectors.h"
#include "cim/inventory/SystemInventory.h"
#include "wsman/IClient.h"

#include <span>

namespace pelk {

// The inventory of the system behind `client`, asked through a memo of this
// call's requests so that no instance or association is fetched twice.
// A section whose fill raises is marked failed with the error's text (its
// neighbour filled by the same owner stands on its own reads) and the
// collection goes on, also when the system's answer could not
// be used (EUnusableReply); only a lost connection (any other
// EConnectionFailed) ends it and reaches the caller.
// Only the sections of `wanted` are filled: a section the
// caller never shows is not asked for, so it can neither cost requests nor
// fail the listing unseen.
SystemInventory collectInventory(IClient& client, const InventorySections& wanted = allInventorySections());

// The same order over a collector table of the caller's, on `client` as given.
SystemInventory collectInventoryWith(IClient& client, std::span<const InventoryCollector> collectors,
                                     const InventorySections& wanted = allInventorySections());

}  // namespace pelk
