// Any bytes as one HTTP request to the event sink: read by the HTTP library
// with the sink's limits, checked, parsed as an event, acknowledged, reduced to
// its properties and printed as the event viewer prints an alert. The first
// byte picks the reply buffer's size, so long replies come out in parts.
#include "events/AlertPrinter.h"
#include "events/EventSessionRequest.h"

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/parser.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const int capacity = 16 + data[0] * 32;
    boost::beast::http::request_parser<boost::beast::http::string_body> parser;
    parser.eager(true);
    boost::system::error_code error;
    parser.put(boost::asio::buffer(data + 1, size - 1), error);
    if (error || !parser.is_done()) return 0;

    IndicationListener listener;
    listener.callback = printQuietly;
    EventCallbackRecord record{forwardAsMap, &listener};
    auto slot = std::make_shared<EventListenerSlot>();
    slot->delivery = {eventToPropertyList, &record};
    setEventListenerSlot(kHttpListener, slot);

    std::vector<char> reply(static_cast<std::size_t>(capacity));
    EventRequest request;
    fillEventRequest(request, parser.get(), kHttpListener, 0x7f000001);
    request.replyBuffer = reply.data();
    request.replyCapacity = capacity;
    const std::string whole = eventReply(request);
    if (whole.rfind("HTTP/1.1 ", 0) != 0) std::abort();
    clearEventListenerSlots();
    return 0;
}
