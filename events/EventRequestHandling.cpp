/*
 * Turns one request record into an HTTP reply: method, content type and body are checked, the body
 * is parsed, dumped, acknowledged and delivered, and head and Ack are joined into one string that
 * is handed out in parts. An EventMessage carries the charset and the Ack from these steps to the
 * reply head. The event is processed on the first call only; the unsent rest lives in the
 * request's replyState, so a caller repeats the call with the same record until that is empty.
 * Refusals and connection framing work on the reply text alone.
 */
#include "events/EventRequest.h"

#include "events/EventDocumentParse.h"
#include "events/EventDump.h"
#include "platform/TextCase.h"
#include "wsman/soap/EventAck.h"
#include "wsman/soap/XmlNode.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <optional>

namespace vantrel::events {
namespace {

constexpr std::string_view kSoapContentType = "application/soap+xml";
constexpr std::string_view kEventSinkServer = "eventsink";
constexpr std::string_view kEventSinkVersion = "1.0";
constexpr std::string_view kDefaultEventCharset = "UTF-8";

struct EventStatus {
    int code = 200;
    std::string_view reason = "OK";
};

// The working record of one request.
struct EventMessage {
    // A view into the caller's body, not a copy, so the request's bytes must stay in place until
    // the event is processed.
    std::string_view body;
    std::optional<std::string> charset;
    std::string replyBody;
};

// The last Content-Type header (name in any case), or none.
std::optional<std::string_view> requestContentType(const EventRequest& request) {
    std::optional<std::string_view> found;
    // Keeps the index inside the fixed array when headerCount is negative or above its 64 entries.
    const int count = std::clamp(request.headerCount, 0, kEventRequestMaxHeaders);
    for (int i = 0; i < count; ++i) {
        const auto& [name, value] = request.headers[static_cast<std::size_t>(i)];
        if (platform::equalsIgnoringCase(name, "Content-Type")) found = value;
    }
    return found;
}

// The text after "charset=", as given.
std::optional<std::string> charsetOf(std::string_view contentType) {
    const std::size_t at = contentType.find("charset");
    if (at == std::string_view::npos) return std::nullopt;
    // Skips the seven letters and the one character after them. In
    // "application/soap+xml;charset=UTF-8" the word is found at 21, so the value starts at 29.
    const std::size_t start = at + 8;
    // A value that ends right after "charset" puts start one past the size, where substr would
    // throw; it yields an empty text instead.
    return std::string(start < contentType.size() ? contentType.substr(start) : std::string_view());
}

// The slot that takes an event that came in on `listenerKind`: its own, else
// whichever exists.
std::shared_ptr<const EventListenerSlot> chooseEventSlot(int listenerKind, int& index) {
    index = listenerKind;
    // The listener's own slot wins even without a callback: its event may be dumped yet delivered
    // to nobody. Only the fallback below insists on a callback, trying HTTP first.
    if (auto own = eventListenerSlot(listenerKind)) return own;
    for (int candidate : {kHttpListener, kHttpsListener}) {
        auto slot = eventListenerSlot(candidate);
        if (slot && slot->delivery.callback != nullptr) {
            index = candidate;
            return slot;
        }
    }
    return nullptr;
}

void reportMalformedEvent(const std::string& peer) {
    std::cerr << "Error: Failed to parse event data - malformed XML packet\n"
              << "Malformed packet received from " << peer << ". Continuing to listen for events...\n"
              << std::flush;
}

// False when the body is no XML document: nothing was delivered.
bool processEvent(EventMessage& message, const std::string& peer, int listenerKind, const EventDelivery* override) {
    pelk::xml::DocPtr event = parseEventDocument(message.body);
    if (!event) {
        reportMalformedEvent(peer);
        return false;
    }
    int index = listenerKind;
    // Holding the shared pointer until the return keeps the slot alive through the dump and the
    // callback, since `delivery` below points into it. With an override no slot is looked up, so
    // nothing is dumped.
    std::shared_ptr<const EventListenerSlot> slot = override == nullptr ? chooseEventSlot(listenerKind, index) : nullptr;
    if (slot && slot->outputFile != nullptr) {
        dumpEvent(slot->outputFile, peer, index == kHttpsListener, *event);
    }
    if (pelk::ackRequested(event.get())) {
        if (auto ack = pelk::buildEventAck(event.get(), message.charset.value_or(std::string(kDefaultEventCharset)))) {
            message.replyBody += *ack;
        }
    }
    const EventDelivery* delivery = override != nullptr ? override : slot ? &slot->delivery : nullptr;
    // The result is dropped, so a failing callback does not change the reply. The document is
    // freed when this function returns; the callback must not keep the pointer.
    if (delivery != nullptr && delivery->callback != nullptr) delivery->callback(event.get(), delivery->context, peer);
    return true;
}

std::string replyHead(const EventStatus& status, const EventMessage& message) {
    std::string head = "HTTP/1.1 " + std::to_string(status.code) + " " + std::string(status.reason) + "\r\n";
    head += "Server: " + std::string(kEventSinkServer) + "/" + std::string(kEventSinkVersion) + "\r\n";
    if (!message.replyBody.empty()) {
        head += "Content-Type: application/soap+xml;charset=" +
                message.charset.value_or(std::string(kDefaultEventCharset)) + "\r\n";
        head += "Content-Length: " + std::to_string(message.replyBody.size()) + "\r\n";
    }
    return head + "\r\n";
}

// Writes as much of the pending reply as fits; the rest waits in replyState
// for the next call. The body is exactly its Content-Length.
int copyPendingReply(EventRequest& request) {
    EventReplyState& state = *request.replyState;
    // For a 10000-byte reply and a capacity of 8192, the first call copies 8192 bytes and the
    // second 1808.
    const std::size_t count = std::min(state.body.size() - state.sent, static_cast<std::size_t>(request.replyCapacity));
    std::memcpy(request.replyBuffer, state.body.data() + state.sent, count);
    state.sent += count;
    // The reset tells the caller that the reply is complete. It also destroys what `state` refers
    // to, so nothing may touch it afterwards.
    if (state.sent >= state.body.size()) request.replyState.reset();
    return static_cast<int>(count);
}

EventStatus checkRequest(const EventRequest& request, EventMessage& message) {
    EventStatus status;
    // Noted but not returned yet, so the later checks take precedence: a GET with no body gets
    // 400, one sent as text/plain gets 415, and 405 is left for one that passes both.
    if (!request.method.starts_with("POST")) status = {405, "POST method supported only"};
    if (auto contentType = requestContentType(request)) {
        // A prefix test, so parameters such as the charset may follow. A request without any
        // Content-Type is let through.
        if (!contentType->starts_with(kSoapContentType)) return {415, "Unsupported content type"};
        message.charset = charsetOf(*contentType);
    }
    if (request.body == nullptr) return {400, "No request body"};
    message.body = std::string_view(request.body, static_cast<std::size_t>(std::max(0, request.bodyLength)));
    return status;
}

int firstReplyPart(EventRequest& request) {
    EventMessage message;
    EventStatus status = checkRequest(request, message);
    if (status.code == 200) {
        const std::string peer = peerAddressText(request.peerAddress);
        // An empty body or one that is no XML document was not taken; 200
        // would tell the sender it had been.
        if (!processEvent(message, peer, request.listenerKind, request.delivery)) {
            status = {400, "Bad Request"};
            message.replyBody.clear();
        }
    } else {
        message.replyBody.clear();
    }
    // The head too is handed out in parts when the caller's buffer is small.
    request.replyState =
        std::make_unique<EventReplyState>(EventReplyState{replyHead(status, message) + message.replyBody, 0});
    return copyPendingReply(request);
}

}  // namespace

// An unknown peer, held as 0, comes out as four zeros rather than an empty text.
std::string peerAddressText(std::uint32_t address) {
    return std::to_string((address >> 24) & 0xff) + "." + std::to_string((address >> 16) & 0xff) + "." +
           std::to_string((address >> 8) & 0xff) + "." + std::to_string(address & 0xff);
}

int handleEventRequest(EventRequest& request) {
    if (request.replyBuffer == nullptr || request.replyCapacity <= 0) return 0;
    // This must come before the first-part branch: processing the request again would deliver the
    // same event twice.
    if (request.replyState) return copyPendingReply(request);
    return firstReplyPart(request);
}

std::string eventReply(EventRequest& request) {
    std::string reply;
    do {
        const int count = handleEventRequest(request);
        // Each turn overwrites the buffer from its start, so its bytes are appended before the
        // next call.
        reply.append(request.replyBuffer, static_cast<std::size_t>(count));
    } while (request.replyState);
    return reply;
}

std::string eventRefusalReply(int code, std::string_view reason) {
    std::string head = replyHead({code, reason}, EventMessage{});
    // The head ends in two line breaks of two bytes each; inserting before the last one adds the
    // lines ahead of the blank line.
    head.insert(head.size() - 2, "Content-Length: 0\r\nConnection: close\r\n");
    return head;
}

std::string framedEventReply(std::string reply, bool keepOpen) {
    const std::size_t headEnd = reply.find("\r\n\r\n");
    if (headEnd == std::string::npos) return reply;
    // Keeps the last header's line break but leaves out the blank line and body, so header-like
    // text in the body is not matched. The view points into `reply`, so both searches finish
    // before the insert changes it.
    const std::string_view head(reply.data(), headEnd + 2);
    std::string added;
    if (head.find("\r\nContent-Length:") == std::string_view::npos) added += "Content-Length: 0\r\n";
    if (!keepOpen && head.find("\r\nConnection:") == std::string_view::npos) added += "Connection: close\r\n";
    reply.insert(headEnd + 2, added);
    return reply;
}

}  // namespace vantrel::events
