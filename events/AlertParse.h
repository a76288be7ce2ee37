// An alert given as text (parsealert) run through the event sink's request
// handling as if it had been POSTed from 0.0.0.0 on the HTTP listener, its
// properties going to the caller instead of a listener.
#pragma once

#include "events/EventListenerSlots.h"

#include <string>

namespace vantrel::events {

// Exceptions of the callbacks are reported on standard error and go no further.
void parseAlert(const std::string& alertText, const EventDelivery& delivery);

}  // namespace vantrel::events
