// Where the viewer's tunnels behave differently from the console program's:
// the owner hands one of these to every tunnel (and its backend) it makes.
// The console program uses the defaults; the viewer runs one process-wide
// io_context inside async_resolve, tags each tunnel with a generation so that
// writes meant for an older tunnel are dropped, waits for socket readiness
// instead of retrying at once, and writes its own lines to its own log.
#pragma once

#include "core/Logger.h"

#include <atomic>
#include <cstdint>
#include <ostream>

namespace vantrel {

struct SSHTunnelOptions {
    // Each flushed line becomes one record of the owner's log.
    std::ostream& (*info)() = logInfoStream;
    std::ostream& (*error)() = logErrorStream;
    // The viewer's behaviour and messages (see above).
    bool viewer = false;
    // Counts the tunnels made with these options; required when `viewer` is set.
    std::atomic<std::int32_t>* generationCounter = nullptr;
};

// The console program's behaviour.
const SSHTunnelOptions& consoleTunnelOptions();

}  // namespace vantrel
