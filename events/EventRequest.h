// One HTTP request to the event sink and its reply: the checks of method and
// content type, the event's processing (dump, Ack, delivery) and the raw reply
// written into the caller's buffer, in parts when it does not fit. Knows
// nothing of sockets: the sessions fill the record, parsealert does too.
#pragma once

#include "events/EventListenerSlots.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace vantrel::events {

inline constexpr int kEventReplyCapacity = 8192;
inline constexpr int kEventRequestMaxHeaders = 64;

// A reply and how much of it has been handed out.
struct EventReplyState {
    std::string body;
    std::size_t sent = 0;
};

struct EventRequest {
    std::string_view method;
    std::string_view target;
    // Null: no body at all.
    const char* body = nullptr;
    // Host byte order; 0 when the peer is not IPv4 or unknown.
    std::uint32_t peerAddress = 0;
    std::int32_t bodyLength = 0;
    char* replyBuffer = nullptr;
    std::int32_t replyCapacity = 0;
    std::int32_t listenerKind = kHttpListener;
    // Set while a reply is only partly written; the caller calls again.
    std::unique_ptr<EventReplyState> replyState;
    std::int32_t headerCount = 0;
    std::array<std::pair<std::string_view, std::string_view>, kEventRequestMaxHeaders> headers{};
    // Where the event goes instead of the listener slots (parsealert); none
    // for a request that came over the network.
    const EventDelivery* delivery = nullptr;
};

// The number of reply bytes written into replyBuffer by this call.
int handleEventRequest(EventRequest& request);

// The whole reply, every part of it.
std::string eventReply(EventRequest& request);

// The whole reply to a request that could not be read: status line, Server
// line, an empty body and the connection's end announced.
std::string eventRefusalReply(int code, std::string_view reason);

// `reply` as sent on a connection: its end marked by a Content-Length even
// when there is no body, so a sender that keeps the connection knows where it
// stops, and "Connection: close" added when the connection ends after it.
std::string framedEventReply(std::string reply, bool keepOpen);

// "%u.%u.%u.%u", most significant byte first.
std::string peerAddressText(std::uint32_t address);

}  // namespace vantrel::events
