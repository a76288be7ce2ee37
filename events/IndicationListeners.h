// The listener slots' registration and their threads: what the event viewer
// calls to start an HTTP or HTTPS receiver that hands every event to a map
// callback, and to stop them all.
#pragma once

#include "events/EventListenerSlots.h"

#include <cstdio>
#include <memory>
#include <string>

namespace vantrel::events {

// Registers the slot of the kind `certificatePath` selects (HTTPS when not
// empty) and starts its listener thread. Null when the thread cannot be
// started. A listener that then fails to start is reported by its thread.
// The receiver must outlive stopEventListeners.
std::unique_ptr<IndicationListener> startIndicationListener(int port, const std::string& certificatePath,
                                                            const std::string& path, AlertMapCallback callback,
                                                            const void* userData, std::FILE* outputFile);

// Stops every listener, waits for their threads and frees both slots; 0.
int stopEventListeners();

}  // namespace vantrel::events
