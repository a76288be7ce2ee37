// The event sink's request handling without a network: the checks, the
// reply bytes, the Ack, the properties delivered, the dump and parsealert.
#include "events/AlertParse.h"
#include "events/EventRequest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace vantrel::events {
namespace {

const std::string kEventAction = "http://schemas.dmtf.org/wbem/wsman/1/wsman/Event";

// The arguments are pasted in unescaped, so they must be well-formed XML using the prefixes bound
// here: s, wsa and wsman in the header, p for the properties. The Ack test expects the fixed
// MessageID uuid:event-1 back in RelatesTo.
std::string eventEnvelope(const std::string& headerExtra, const std::string& properties,
                          const std::string& action = kEventAction) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\" "
           "xmlns:wsa=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\" "
           "xmlns:wsman=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\">"
           "<s:Header><wsa:To>http://127.0.0.1/eventsink</wsa:To><wsa:Action>" +
           action + "</wsa:Action><wsa:MessageID>uuid:event-1</wsa:MessageID>" + headerExtra +
           "</s:Header><s:Body><p:CIM_AlertIndication xmlns:p=\"http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/"
           "CIM_AlertIndication\">" +
           properties + "</p:CIM_AlertIndication></s:Body></s:Envelope>";
}

const std::string kAlertProperties = "<p:MessageID>PLAT0002</p:MessageID><p:SystemName>desk</p:SystemName>";

// Collects what reaches the listener slots.
struct Delivered {
    std::vector<AlertMap> alerts;
};

// The listener interface passes its user data as const void*. Casting that away is valid here
// because the fixture registers its own non-const delivered_.
int collect(AlertMap alert, const void* userData) {
    static_cast<Delivered*>(const_cast<void*>(userData))->alerts.push_back(std::move(alert));
    return 0;
}

// Events reach the test through a chain of raw pointers: the slot's delivery points to record_,
// record_ to listener_, and listener_ to collect with delivered_. All three targets are fixture
// members, so the slot must not be used after the fixture is gone.
class EventRequestTest : public testing::Test {
protected:
    void SetUp() override {
        listener_.callback = collect;
        listener_.userData = &delivered_;
        record_ = {forwardAsMap, &listener_};
        auto slot = std::make_shared<EventListenerSlot>();
        slot->delivery = {eventToPropertyList, &record_};
        // Only the HTTP slot is filled; the test that sends an event on the HTTPS listener depends
        // on the other one staying empty.
        setEventListenerSlot(kHttpListener, std::move(slot));
    }
    // The slots outlive a single test, so they are cleared while the members they point to still
    // exist.
    void TearDown() override { clearEventListenerSlots(); }

    std::string handle(const std::string& method, const std::string& body,
                       std::vector<std::pair<std::string, std::string>> headers = {
                           {"Content-Type", "application/soap+xml;charset=UTF-8"}},
                       int capacity = kEventReplyCapacity, int listenerKind = kHttpListener) {
        headers_ = std::move(headers);
        std::vector<char> buffer(static_cast<std::size_t>(capacity));
        EventRequest request;
        request.method = method;
        request.body = body.data();
        request.bodyLength = static_cast<std::int32_t>(body.size());
        request.peerAddress = 0x0a000005;
        request.listenerKind = listenerKind;
        request.replyBuffer = buffer.data();
        request.replyCapacity = capacity;
        for (const auto& [name, value] : headers_) {
            // Further headers are dropped before the handler runs, so headerCount never passes
            // kEventRequestMaxHeaders.
            if (request.headerCount == kEventRequestMaxHeaders) break;
            request.headers[static_cast<std::size_t>(request.headerCount++)] = {name, value};
        }
        parts_ = 0;
        std::string reply;
        // A non-null replyState means that more of the reply is to come, and the next call must
        // get the same request object. Each part is appended before the next call because the
        // buffer is reused.
        do {
            reply.append(buffer.data(), static_cast<std::size_t>(handleEventRequest(request)));
            ++parts_;
        } while (request.replyState);
        return reply;
    }

    // Grows over all handle() calls of one test, so the sizes checked are running totals.
    Delivered delivered_;
    IndicationListener listener_;
    EventCallbackRecord record_;
    std::vector<std::pair<std::string, std::string>> headers_;
    // Number of handler calls the latest handle() needed; the next one resets it.
    int parts_ = 0;
};

// At this level a reply without a body has no Content-Length; the Content-Length: 0 seen on a
// socket is not part of these bytes.
const std::string kEmptyReply200 = "HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\n\r\n";

TEST_F(EventRequestTest, AnEventWithoutAckRequestIsDeliveredOnce) {
    EXPECT_EQ(handle("POST", eventEnvelope("", kAlertProperties)), kEmptyReply200);
    ASSERT_EQ(delivered_.alerts.size(), 1u);
    EXPECT_EQ(delivered_.alerts[0], (AlertMap{{"MessageID", "PLAT0002"}, {"SystemName", "desk"}}));
}

TEST_F(EventRequestTest, TheAckIsExactlyItsContentLength) {
    const std::string reply = handle("POST", eventEnvelope("<wsman:AckRequested/>", kAlertProperties));
    const std::size_t end = reply.find("\r\n\r\n");
    ASSERT_NE(end, std::string::npos);
    // Keeping two of the four separator bytes leaves the last header its line end. The
    // Content-Length search below can then include the CRLF, so that a length of 52 would not
    // match a header saying 520.
    const std::string head = reply.substr(0, end + 2);
    const std::string body = reply.substr(end + 4);
    EXPECT_EQ(head.rfind("HTTP/1.1 200 OK\r\nServer: eventsink/1.0\r\n"
                         "Content-Type: application/soap+xml;charset=UTF-8\r\n",
                         0),
              0u);
    EXPECT_NE(head.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos);
    EXPECT_NE(body.find("<wsa:RelatesTo>uuid:event-1</wsa:RelatesTo>"), std::string::npos);
    EXPECT_NE(body.find("<wsa:Action>http://schemas.dmtf.org/wbem/wsman/1/wsman/Ack</wsa:Action>"),
              std::string::npos);
    EXPECT_NE(body.find("<wsa:To>http://schemas.xmlsoap.org/ws/2004/08/addressing/role/anonymous</wsa:To>"),
              std::string::npos);
    EXPECT_EQ(body.substr(body.size() - 14), "</s:Envelope>\n");
    EXPECT_EQ(delivered_.alerts.size(), 1u);

    // A buffer too small for the Ack hands it out in parts, nothing added.
    const std::string parted = handle("POST", eventEnvelope("<wsman:AckRequested/>", kAlertProperties),
                                      {{"Content-Type", "application/soap+xml;charset=UTF-8"}}, 64);
    // The status line, Server and Content-Type alone take 90 bytes, and with the Ack body the
    // reply is well past 128, so parts of at most 64 bytes need at least three calls.
    EXPECT_GT(parts_, 2);
    // Comparing two separate requests works only while the Ack holds nothing that varies between
    // them, such as a time or a fresh id.
    EXPECT_EQ(parted, reply);
}

TEST_F(EventRequestTest, RefusedRequestsAreAnsweredAndNotDelivered) {
    struct RefusalCase {
        const char* name;
        std::string method;
        std::string body;
        std::vector<std::pair<std::string, std::string>> headers;
        std::string statusLine;
    };
    const std::string event = eventEnvelope("", kAlertProperties);
    // The lower-case header name is still found, since a request without a content type would
    // pass, but its value is compared with case. Rows with no headers get past the type check and
    // fail in parsing; the doctype row is refused although it is well-formed XML.
    const RefusalCase cases[] = {
        {"GET", "GET", event, {{"Content-Type", "application/soap+xml"}}, "HTTP/1.1 405 POST method supported only"},
        {"text/xml", "POST", event, {{"Content-Type", "text/xml"}}, "HTTP/1.1 415 Unsupported content type"},
        {"upper-case type", "POST", event, {{"content-type", "Application/SOAP+XML"}},
         "HTTP/1.1 415 Unsupported content type"},
        {"415 before 405", "GET", event, {{"Content-Type", "text/plain"}}, "HTTP/1.1 415 Unsupported content type"},
        {"broken XML", "POST", "<s:Envelope><unclosed>", {}, "HTTP/1.1 400 Bad Request"},
        {"empty body", "POST", "", {}, "HTTP/1.1 400 Bad Request"},
        {"doctype", "POST", "<!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>", {}, "HTTP/1.1 400 Bad Request"},
    };
    for (const RefusalCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Only one stderr capture can be open at a time, so each row must end its own before the
        // next begins.
        testing::internal::CaptureStderr();
        EXPECT_EQ(handle(row.method, row.body, row.headers), row.statusLine + "\r\nServer: eventsink/1.0\r\n\r\n");
        const std::string errors = testing::internal::GetCapturedStderr();
        if (row.statusLine.find("400") != std::string::npos) {
            EXPECT_EQ(errors, "Error: Failed to parse event data - malformed XML packet\n"
                              "Malformed packet received from 10.0.0.5. Continuing to listen for events...\n");
        }
    }
    EXPECT_TRUE(delivered_.alerts.empty());
}

TEST_F(EventRequestTest, TheContentTypeIsLookedForInTheFirst64Headers) {
    // The 64 fillers make Content-Type the 65th header. Its text/xml would give a 415 if it were
    // seen, so a 200 shows that it was not.
    std::vector<std::pair<std::string, std::string>> headers(64, {"X-Filler", "1"});
    headers.emplace_back("Content-Type", "text/xml");
    EXPECT_EQ(handle("POST", eventEnvelope("", kAlertProperties), headers), kEmptyReply200);
    EXPECT_EQ(handle("POST", eventEnvelope("", kAlertProperties), {}), kEmptyReply200);
    EXPECT_EQ(delivered_.alerts.size(), 2u);
}

TEST_F(EventRequestTest, HeartbeatsAndEmptySystemNames) {
    const std::string heartbeat = "http://schemas.dmtf.org/wbem/wsman/1/wsman/Heartbeat";
    handle("POST", eventEnvelope("", "", heartbeat));
    handle("POST", eventEnvelope("", "<p:AlertType>2</p:AlertType>", heartbeat));
    handle("POST", eventEnvelope("", "<p:SystemName/><p:Description/><p:Name>a</p:Name><p:Name>b</p:Name>"));
    ASSERT_EQ(delivered_.alerts.size(), 3u);
    // A heartbeat without properties gets both entries made up for it, while one with a property
    // is delivered as sent, with no SystemName added. In the third event the empty SystemName
    // becomes the peer address, the empty Description stays, and the later of the two Names wins.
    EXPECT_EQ(delivered_.alerts[0], (AlertMap{{"AlertType", "HeartBeat"}, {"SystemName", "10.0.0.5"}}));
    EXPECT_EQ(delivered_.alerts[1], (AlertMap{{"AlertType", "2"}}));
    EXPECT_EQ(delivered_.alerts[2], (AlertMap{{"Description", ""}, {"Name", "b"}, {"SystemName", "10.0.0.5"}}));
}

TEST_F(EventRequestTest, AnEventOnTheHttpsListenerWithOnlyTheHttpSlotIsDumpedAsHttp) {
    std::FILE* dump = std::tmpfile();
    ASSERT_NE(dump, nullptr);
    // The copy keeps the delivery set up by SetUp, so the event is both dumped and collected.
    auto slot = std::make_shared<EventListenerSlot>(*eventListenerSlot(kHttpListener));
    slot->outputFile = dump;
    setEventListenerSlot(kHttpListener, slot);
    handle("POST", eventEnvelope("", kAlertProperties), {}, kEventReplyCapacity, kHttpsListener);
    EXPECT_EQ(delivered_.alerts.size(), 1u);
    std::string text(4096, '\0');
    // The stream was just written to, and C requires a reposition before it is read.
    std::rewind(dump);
    text.resize(std::fread(text.data(), 1, text.size(), dump));
    std::fclose(dump);
    EXPECT_EQ(text.rfind("\n\n" + std::string(44, '-') + "\nIncoming Event from 10.0.0.5 (HTTP):\n<?xml", 0), 0u);
    // The envelope is sent without whitespace between its elements, so this indentation comes from
    // the dump.
    EXPECT_NE(text.find("  <s:Header>"), std::string::npos);
}

int collectWithArgument(AlertMap alert, const void*, void* argument) {
    static_cast<std::vector<AlertMap>*>(argument)->push_back(std::move(alert));
    return 0;
}

TEST(AlertParseTest, DeliversToTheCallerNotToTheListeners) {
    std::vector<AlertMap> parsed;
    AlertMapSink sink{collectWithArgument, nullptr, &parsed};
    EventCallbackRecord record{forwardAsMapWithArgument, &sink};
    // No slot is registered and no peer address given: the alert arrives through record alone, and
    // the empty SystemName becomes 0.0.0.0.
    parseAlert(eventEnvelope("", "<p:SystemName></p:SystemName><p:MessageID>PLAT0001</p:MessageID>"),
               EventDelivery{eventToPropertyList, &record});
    ASSERT_EQ(parsed.size(), 1u);
    EXPECT_EQ(parsed[0], (AlertMap{{"MessageID", "PLAT0001"}, {"SystemName", "0.0.0.0"}}));

    testing::internal::CaptureStderr();
    parseAlert("not xml", EventDelivery{eventToPropertyList, &record});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Failed to parse event data - malformed XML packet\n"
              "Malformed packet received from 0.0.0.0. Continuing to listen for events...\n");
    EXPECT_EQ(parsed.size(), 1u);
}

int throwingCallback(AlertMap, const void*, void*) { throw std::runtime_error("boom"); }

TEST(AlertParseTest, ACallbackExceptionIsReported) {
    AlertMapSink sink{throwingCallback, nullptr, nullptr};
    EventCallbackRecord record{forwardAsMapWithArgument, &sink};
    testing::internal::CaptureStderr();
    // The envelope is valid, so the error comes from the callback. parseAlert reports it instead
    // of letting it escape, and this message names no address, unlike the one for malformed XML.
    parseAlert(eventEnvelope("", kAlertProperties), EventDelivery{eventToPropertyList, &record});
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Error: Failed to parse event data - boom\n"
              "Malformed packet received. Continuing to listen for events...\n");
}

}  // namespace
}  // namespace vantrel::events
