// A request as the HTTP library read it, seen as the event sink's
// EventRequest: method, target, the first 64 header fields in received
// order, the body and where it came from.
#pragma once

#include "events/EventRequest.h"

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

namespace vantrel::events {

using EventHttpRequest = boost::beast::http::request<boost::beast::http::string_body>;

// `record` points into `request`, which must outlive it.
void fillEventRequest(EventRequest& record, const EventHttpRequest& request, int listenerKind,
                      std::uint32_t peerAddress);

}  // namespace vantrel::events
