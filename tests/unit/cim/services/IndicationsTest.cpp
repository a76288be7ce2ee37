// Indications: the subscription request's argument list, the indication value
// maps, and a subscription's filter and destination read from the desktop
// fixture through the interop namespace.
#include "cim/services/IndicationSubscriptions.h"
#include "cim/services/IndicationValueMaps.h"
#include "cim/services/InteropClasses.h"
#include "cim/services/SubscriptionRequest.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace pelk {
namespace {

using IndicationArguments = std::vector<std::string>;

// One request to build: fill changes a request that starts with only the sink address and delivery
// mode 0, and expected is its complete argument list.
struct IndicationRequestCase {
    const char* name;
    std::function<void(SubscriptionRequest&)> fill;
    IndicationArguments expected;
};

TEST(IndicationsTest, RequestArgumentsInTheirPlaces)
{
    // The dialect address that the short name "CQL" turns into.
    const std::string cql = "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf";
    // The list has twelve fixed places, and a setting that was not made still fills its place with
    // the word NULL, so those after it do not shift. Encoding and query language are translated on
    // the way; the other texts pass through unchanged.
    const std::vector<IndicationRequestCase> cases = {
        {"only NotifyTo and push", [](SubscriptionRequest&) {},
         {"http://sink", "0", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL"}},
        {"every setting",
         [](SubscriptionRequest& r) {
             // Each setting gets a value of its own, so two arguments in swapped places would show
             // up in the comparison.
             r.deliveryMode = 1;
             r.endTo = "http://end";
             r.expires = "PT60S";
             r.encoding = 5;
             r.locale = "en-US";
             r.sendBookmarks = "TRUE";
             r.heartbeat = "PT30S";
             // Set through a method and not a field because values below 1 are turned away; 5 is
             // accepted and sent as text.
             r.setConnectionRetryCount(5);
             r.queryLanguage = "CQL";
             r.query = "SELECT * FROM CIM_AlertIndication";
             r.resourceUri = "http://schemas.dmtf.org/wbem/wscim/1/*";
         },
         {"http://sink", "1", "http://end", "PT60S", "UTF-16", "en-US", "TRUE", "PT30S", "5", cql,
          "SELECT * FROM CIM_AlertIndication", "http://schemas.dmtf.org/wbem/wscim/1/*"}},
        {"WQL, UTF-8, no retries below 1",
         [](SubscriptionRequest& r) {
             r.queryLanguage = "WQL";
             r.encoding = 4;
             // Neither 0 nor -2 is taken over, so the ninth argument remains NULL and is not sent
             // as "0" or "-2".
             r.setConnectionRetryCount(0);
             r.setConnectionRetryCount(-2);
         },
         {"http://sink", "0", "NULL", "NULL", "UTF-8", "NULL", "NULL", "NULL", "NULL",
          "http://schemas.microsoft.com/wbem/wsman/1/WQL", "NULL", "NULL"}},
        {"a dialect in lower case is sent as typed, encoding 1 as none",
         [](SubscriptionRequest& r) {
             // The short names are recognised in capitals only. Anything else goes out as it was
             // given, so a full dialect address can be typed as well.
             r.queryLanguage = "cql";
             r.encoding = 1;
         },
         {"http://sink", "0", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "NULL", "cql", "NULL", "NULL"}},
    };
    for (const IndicationRequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each row, so settings from one row cannot leak into the next.
        SubscriptionRequest request("http://sink", 0);
        c.fill(request);
        EXPECT_EQ(request.toArguments(), c.expected);
    }
}

TEST(IndicationsTest, CodesOutsideTheMapsGiveEmptyOrReservedTexts)
{
    // An unnamed code gives an empty text in some places and a reserved one in others: for the
    // listener protocol 0 is empty, while 7 and 40000 are both DMTF Reserved, with no separate
    // vendor range at 40000.
    EXPECT_EQ(listenerProtocolText(0), "");
    EXPECT_EQ(listenerProtocolText(4), "WS-Management");
    EXPECT_EQ(listenerProtocolText(7), "DMTF Reserved");
    EXPECT_EQ(listenerProtocolText(40000), "DMTF Reserved");
    EXPECT_EQ(persistenceTypeText(9), "");
    EXPECT_EQ(onFatalErrorPolicyText(0), "");
    EXPECT_EQ(subscriptionStateText(7), "");
    EXPECT_EQ(repeatNotificationPolicyText(4), "Delay");
}

TEST(IndicationsTest, SubscriptionNamesItsFilterAndTheDestinationItsHandlerNames)
{
    auto client = testing::clientOf(testing::desktopRoot());
    auto cursor = enumerateInterop<CIM_AbstractIndicationSubscription>(client.get());
    // Fatal, because the cursor is read next and needs an element to stand on.
    ASSERT_FALSE(cursor.isEnd());
    const IndicationSubscriptionInfo info = makeIndicationSubscriptionInfo(cursor.get<CIM_AbstractIndicationSubscription>());
    EXPECT_EQ(info.FilterName, "DASHSIM:Filter:AllAlerts");
    // The backup listener comes first and its name contains the handler's:
    // only the reference itself tells the two apart.
    EXPECT_EQ(info.Destination, "http://127.0.0.1:9/eventsink");
    EXPECT_EQ(info.SubscriptionStateText, "Enabled Degraded");
    // The value is larger than 32 bits can hold, whose highest number is 4294967295; a narrower
    // field would cut it to 1705032704.
    EXPECT_EQ(info.FailureTriggerTimeInterval, 6000000000u);
}

TEST(IndicationsTest, CollectionListsItsMemberFiltersInOrder)
{
    auto client = testing::clientOf(testing::desktopRoot());
    auto collections = interopSnapshots<CIM_FilterCollection>(client.get());
    ASSERT_TRUE(collections.has_value());
    ASSERT_EQ(collections->size(), 1u);
    EXPECT_EQ(collections->front().CollectionName, "DASH Alerts");
    // The snapshots above are plain data. Following the collection to its members takes the object
    // itself, so it is enumerated again and rebuilt from the cursor.
    auto cursor = enumerateInterop<CIM_FilterCollection>(client.get());
    const auto members = getMemberFilters(CIM_FilterCollection::fromObject(cursor.get<CIM_FilterCollection>()));
    // Fatal, since both members are indexed below; their order is part of what is checked.
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0]->snapshot().Name, "DASHSIM:Filter:AllAlerts");
    EXPECT_EQ(members[1]->snapshot().Name, "DASHSIM:Filter:Critical");
}

}  // namespace
}  // namespace pelk
