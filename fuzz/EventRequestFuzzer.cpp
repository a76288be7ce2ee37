// Any bytes as the HTTP requests of one connection to the event sink: read as
// a session reads them (the sink's reader and limits, the bytes arriving in
// pieces, requests one after the other), each refused, or checked, parsed as
// an event, acknowledged, reduced to its properties and printed as the event
// viewer prints an alert. The first byte picks the reply buffer's size, so
// long replies come out in parts; the second the size of the pieces.
#include "events/AlertPrinter.h"
#include "events/EventRequestReader.h"
#include "events/EventSessionRequest.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vantrel::events;

int printQuietly(AlertMap alert, const void*) {
    std::ostringstream out;
    writeAlert(std::move(alert), true, out);
    if (out.str().find('\x1b') != std::string::npos) std::abort();
    return 0;
}

}  // namespace

namespace {

// One request read whole: checked, parsed, acknowledged and printed; the
// framed reply must still start as a reply and end its head once.
void answer(const EventRequestReader& reader, int capacity, bool keepOpen) {
    IndicationListener listener;
    listener.callback = printQuietly;
    EventCallbackRecord record{forwardAsMap, &listener};
    auto slot = std::make_shared<EventListenerSlot>();
    slot->delivery = {eventToPropertyList, &record};
    setEventListenerSlot(kHttpListener, slot);

    std::vector<char> reply(static_cast<std::size_t>(capacity));
    EventRequest request;
    fillEventRequest(request, reader.request(), kHttpListener, 0x7f000001);
    request.replyBuffer = reply.data();
    request.replyCapacity = capacity;
    const std::string whole = framedEventReply(eventReply(request), keepOpen);
    if (whole.rfind("HTTP/1.1 ", 0) != 0 || whole.find("Content-Length: ") == std::string::npos) std::abort();
    clearEventListenerSlots();
}

void checkRefusal(const EventRefusal& refusal) {
    if (refusal.code != 400 && refusal.code != 413 && refusal.code != 431) std::abort();
    if (eventRefusalReply(refusal.code, refusal.reason).rfind("HTTP/1.1 4", 0) != 0) std::abort();
}

}  // namespace

// The bytes are what one connection carries: requests one after the other,
// each answered before the next is read, as a session does.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const int capacity = 16 + data[0] * 32;
    const std::size_t piece = data[1] == 0 ? size : data[1];
    EventRequestReader reader;
    std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
    for (int requests = 0; requests < 64;) {
        if (reader.state() == EventRequestReader::State::Done) {
            answer(reader, capacity, reader.keepAlive());
            if (!reader.keepAlive()) return 0;
            reader.next();
            ++requests;
        } else if (reader.state() == EventRequestReader::State::Refused) {
            checkRefusal(reader.refusal());
            return 0;
        } else if (!rest.empty()) {
            reader.feed(rest.substr(0, piece));
            rest.remove_prefix(std::min(piece, rest.size()));
        } else {
            if (reader.endOfInput() == EventRequestReader::State::Refused) checkRefusal(reader.refusal());
            return 0;
        }
    }
    return 0;
}
