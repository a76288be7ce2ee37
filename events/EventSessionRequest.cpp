/*
 * Lays a parsed HTTP request out as the sink's flat record by views and pointers into the
 * request's own storage, together with the peer address and listener kind the caller passes in.
 */
#include "events/EventSessionRequest.h"

namespace vantrel::events {
namespace {

std::string_view sessionText(boost::beast::string_view text) { return {text.data(), text.size()}; }

}  // namespace

void fillEventRequest(EventRequest& record, const EventHttpRequest& request, int listenerKind,
                      std::uint32_t peerAddress) {
    record.method = sessionText(request.method_string());
    record.target = sessionText(request.target());
    for (const auto& field : request) {
        // The count goes on from the record's current value, so the record must arrive with
        // headerCount at 0. Tested before the write, it keeps the index below the limit; later
        // fields are dropped without notice.
        if (record.headerCount == kEventRequestMaxHeaders) break;
        record.headers[static_cast<std::size_t>(record.headerCount++)] = {sessionText(field.name_string()),
                                                                        sessionText(field.value())};
    }
    record.body = request.body().data();
    record.bodyLength = static_cast<std::int32_t>(request.body().size());
    record.peerAddress = peerAddress;
    record.listenerKind = listenerKind;
}

}  // namespace vantrel::events
