/*
 * Lets a piece of text take the same path as a received event: it is wrapped in a POST request and
 * handed to the request handler, and an exception ends as a message on standard error.
 */
#include "events/AlertParse.h"

#include "events/EventRequest.h"

#include <array>
#include <exception>
#include <iostream>

namespace vantrel::events {
namespace {

void reportAlertParseFailure(const std::string& reason) {
    std::cerr << "Error: Failed to parse event data - " << reason << "\n"
              << "Malformed packet received. Continuing to listen for events...\n";
}

}  // namespace

void parseAlert(const std::string& alertText, const EventDelivery& delivery) {
    std::array<char, kEventReplyCapacity> reply{};
    EventRequest request;
    request.method = "POST";
    request.body = alertText.data();
    request.bodyLength = static_cast<std::int32_t>(alertText.size());
    request.replyBuffer = reply.data();
    request.replyCapacity = kEventReplyCapacity;
    // The request only points at the text, the reply buffer and the delivery, which all live until
    // this function returns.
    request.delivery = &delivery;
    try {
        handleEventRequest(request);
    } catch (const std::exception& error) {
        reportAlertParseFailure(error.what());
    } catch (...) {
        reportAlertParseFailure("Unknown exception");
    }
}

}  // namespace vantrel::events
