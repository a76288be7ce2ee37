// Subscriptions against scripted replies: the Subscribe body of both forms,
// the identifier, and Renew carrying the caller's expiry.
#include "ClientTestSupport.h"

#include "../LiveObjectsTest.h"
#include "wsman/soap/WsManNamespaces.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using namespace test;

const std::string kFilterUri = std::string(kCimBase) + "CIM_IndicationFilter";

// Each test scripts its replies through connect, runs client operations, then reads the sent
// requests back from transport_ by index, counted from 0. Calling connect again replaces both the
// client and the transport, so the count starts over and references to the earlier client are no
// longer valid.
class Subscriptions : public LiveObjectsTest {
protected:
    NativeClient& connect(std::vector<ScriptedReply> replies)
    {
        client_ = scriptedClient(std::move(replies), &transport_);
        return *client_;
    }
    // The local names of the children of wse:Subscribe, with Delivery's own.
    std::vector<std::string> subscribeLayout(size_t index)
    {
        // Owns the tree that the node pointers below point into; the names are copied into strings
        // before it is freed.
        xml::DocPtr sent = request(*transport_, index);
        const xmlNode* subscribe =
            xml::findSelfOrDescendant(xml::rootElement(sent.get()), wsns::kEventing, "Subscribe");
        std::vector<std::string> names;
        // Walks in document order, so comparing the result checks the sequence of the elements as
        // well as their presence.
        for (xmlNode* child = xml::firstElementChild(subscribe); child; child = xml::nextElementSibling(child)) {
            names.emplace_back(xml::localName(child));
            if (xml::localName(child) != "Delivery") {
                continue;
            }
            for (xmlNode* part = xml::firstElementChild(child); part; part = xml::nextElementSibling(part)) {
                // The prefix keeps the nested parts apart from their parent's siblings: a Delivery
                // holding NotifyTo gives "Delivery", then "Delivery/NotifyTo".
                names.push_back("Delivery/" + std::string(xml::localName(part)));
            }
        }
        return names;
    }

    NativeClientPtr client_;
    // Not owned: scriptedClient fills it in, and it is usable while the current client_ lives.
    ScriptedTransport* transport_ = nullptr;
};

// The wse prefix is not declared here, so the envelope that okReply puts around it has to bind it.
const std::string kIdentified = "<wse:SubscribeResponse><wse:Identifier>uuid:sub-1</wse:Identifier></wse:SubscribeResponse>";

// Mode 0, a heartbeat of 30 and an expiry of 600 are passed as numbers, and the dialect is null,
// which must select XPath for the query.
TEST_F(Subscriptions, SubscribeSendsDeliveryBookmarksExpiryAndAnXPathFilter)
{
    NativeClient& client = connect({okReply(kIdentified)});
    auto path = makePath("root/interop", kFilterUri);
    CMPIStatus status;
    auto identifier = client.ft->subscribe(&client, path.get(), "http://127.0.0.1:9000/sink", 0, 30, 600, nullptr,
                                           "SELECT * FROM CIM_AlertIndication", &status);
    EXPECT_EQ(identifier.value_or("<none>"), "uuid:sub-1");
    EXPECT_EQ(subscribeLayout(0), (std::vector<std::string>{"Delivery", "Delivery/NotifyTo", "Delivery/Heartbeats",
                                                            "SendBookmarks", "Expires", "Filter"}));
    xml::DocPtr sent = request(*transport_, 0);
    // Whole seconds are written as a duration with six decimals, so 30 becomes PT30.000000S.
    EXPECT_EQ(elementText(sent.get(), wsns::kWsman, "Heartbeats"), "PT30.000000S");
    EXPECT_EQ(elementText(sent.get(), wsns::kEventing, "Expires"), "PT600.000000S");
    const xmlNode* filter = xml::findSelfOrDescendant(xml::rootElement(sent.get()), wsns::kWsman, "Filter");
    EXPECT_EQ(xml::attribute(filter, "Dialect").value_or(""), wsns::kXPathDialect);
    const xmlNode* delivery = xml::findSelfOrDescendant(xml::rootElement(sent.get()), wsns::kEventing, "Delivery");
    // The mode argument is an index into kDeliveryModes.
    EXPECT_EQ(xml::attribute(delivery, "Mode").value_or(""), wsns::kDeliveryModes[0]);
}

// What is not given must leave no element behind: the null address drops NotifyTo, the zeros drop
// Heartbeats and Expires, and the null query drops Filter even though a dialect is passed.
TEST_F(Subscriptions, SubscribeWithoutQueryOrTimesSendsOnlyDeliveryAndBookmarks)
{
    NativeClient& client = connect({okReply("<wse:SubscribeResponse/>")});
    auto path = makePath("root/interop", kFilterUri);
    CMPIStatus status;
    auto identifier = client.ft->subscribe(&client, path.get(), nullptr, 1, 0, 0, "urn:dialect", nullptr, &status);
    EXPECT_EQ(identifier.value_or("<none>"), "") << "no identifier in the reply is an empty text";
    EXPECT_EQ(subscribeLayout(0), (std::vector<std::string>{"Delivery", "SendBookmarks"}));
}

// Unlike subscribe, this form takes its times as texts and sends no SendBookmarks for these
// arguments. The same arguments are sent twice, first to a good reply and then to a fault.
TEST_F(Subscriptions, SubscribeWithArgumentsUsesOnlyTheTextsGiven)
{
    NativeClient& client = connect({okReply(kIdentified), faultReply("wse:DeliveryModeRequestedUnavailable")});
    auto path = makePath("root/interop", kFilterUri);
    // The fields are filled by position, so a std::nullopt has to hold the place of each text left
    // out.
    const SubscribeArgs args{"http://127.0.0.1:9000/sink", "0", "http://127.0.0.1:9000/end", "PT1H", std::nullopt,
                             "en-US", std::nullopt, "PT60S", "3", std::nullopt, "SELECT * FROM CIM_AlertIndication"};
    CMPIStatus status;
    EXPECT_EQ(client.ft->subscribeWithArgs(&client, path.get(), args, &status).value_or(""), "uuid:sub-1");
    EXPECT_EQ(subscribeLayout(0),
              (std::vector<std::string>{"EndTo", "Delivery", "Delivery/NotifyTo", "Delivery/Heartbeats",
                                        "Delivery/ConnectionRetry", "Delivery/Locale", "Expires", "Filter"}));
    xml::DocPtr sent = request(*transport_, 0);
    EXPECT_EQ(elementText(sent.get(), wsns::kWsman, "ConnectionRetry"), "3");
    // A text that is already a duration goes out unchanged.
    EXPECT_EQ(elementText(sent.get(), wsns::kEventing, "Expires"), "PT1H");

    // The second scripted reply is a fault: the result is an empty optional, rc is 1 and the
    // message carries the fault's name.
    EXPECT_FALSE(client.ft->subscribeWithArgs(&client, path.get(), args, &status));
    EXPECT_EQ(status.rc, 1);
    EXPECT_EQ(status.msg.value_or(""), "wse:DeliveryModeRequestedUnavailable");
}

// Runs one renewal per row and checks the action, the expiry and the selectors of the request that
// was sent.
TEST_F(Subscriptions, RenewSendsTheCallersExpiry)
{
    struct Row {
        const char* given;
        const char* sent;
    };
    const Row rows[] = {
        {.given = "600", .sent = "PT600.000000S"},
        {.given = "PT2H", .sent = "PT2H"},
        {.given = nullptr, .sent = "<none>"},
    };
    for (const Row& row : rows) {
        // SCOPED_TRACE must not be handed the null of the last row.
        SCOPED_TRACE(row.given ? row.given : "none");
        // A new client for each row, so request 0 below is the one this row sent.
        NativeClient& client = connect({okReply("<wse:RenewResponse/>")});
        auto subscription = makePath("root/interop", "http://schemas.dmtf.org/wbem/wsman/1/wsman/Subscription",
                                     {{"Id", "sub-1"}});
        EXPECT_EQ(client.ft->renewSubscription(&client, subscription.get(), row.given).rc, 0);
        xml::DocPtr sent = request(*transport_, 0);
        EXPECT_EQ(headerText(sent.get(), wsns::kAddressing, "Action"), wsns::kActionRenew);
        EXPECT_EQ(elementText(sent.get(), wsns::kEventing, "Expires"), row.sent);
        // The maps must match exactly, so a selector made from the path's namespace root/interop
        // would fail here.
        EXPECT_EQ(selectors(sent.get()), (std::map<std::string, std::string>{{"Id", "sub-1"}}))
            << "renew names the subscription by its keys only";
    }
}

// The replies are used up in order, one for each unsubscribe call: success, fault, lost
// connection.
TEST_F(Subscriptions, UnsubscribeReportsFaultsAndLostConnections)
{
    NativeClient& client = connect({okReply(""), faultReply("wse:InvalidMessage"),
                                    ScriptedReply{.status = 0, .body = "", .lastError = 12, .errorText = ""}});
    auto subscription = makePath("root/interop", "urn:subscription", {{"Id", "sub-1"}});
    EXPECT_EQ(client.ft->unsubscribe(&client, subscription.get()).rc, 0);
    EXPECT_EQ(client.ft->unsubscribe(&client, subscription.get()).rc, 1);
    const CMPIStatus lost = client.ft->unsubscribe(&client, subscription.get());
    // With HTTP status 0 the result comes from the transport error: lastError 12 gives code 300
    // and the timeout text, although errorText is empty.
    EXPECT_EQ(lost.rc, 300);
    EXPECT_EQ(lost.msg.value_or(""), "Operation timeout reached");
}

}  // namespace
}  // namespace pelk
