// Enumerations against scripted replies: optimised first batches, Pull
// loops, the namespace fallback, names and queries.
#include "ClientTestSupport.h"

#include "../LiveObjectsTest.h"
#include "wsman/client/EnumerationPulls.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManNamespaces.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace pelk {
namespace {

using namespace test;

// Runs instance enumerations, name enumerations and queries of a client against replies scripted
// in advance, then checks both the items that come back and the requests that went out. A test
// calls connect first, which hands over the replies in the order they will be used and keeps the
// client and its transport in the fixture; the operation then runs to its end before requests are
// read by index. Pulls carry the last context received, and a Release follows when an enumeration
// is given up while the peer may still hold one. Since replies are consumed by position, a change
// in the number or order of exchanges breaks a test even where the items stay right. One test
// swaps in a transport that sleeps, to reach the overall deadline.
std::string fanItem(const std::string& id)
{
    return itemXml("CIM_Fan", {{"DeviceID", id}}, {{"DeviceID", id}, {"__cimnamespace", "root/cimv2"}});
}

// Tests read transport_ after the operation has finished, so the client has to live in the fixture
// rather than in a helper. transport_ is a plain pointer without ownership: it is null until
// connect runs and is of use only while client_ still works with that transport.
class Enumerations : public LiveObjectsTest {
protected:
    // Sets client_ and transport_ together, so that both belong to the latest script. Table tests
    // call it once per row and so start each row with a fresh client, without the fallback state
    // of the row before. A reference returned by an earlier call must not be used after the next
    // one.
    NativeClient& connect(std::vector<ScriptedReply> replies)
    {
        client_ = scriptedClient(std::move(replies), &transport_);
        return *client_;
    }
    // Gives null on failure. A caller that passes no status loses the reason, because it goes into
    // a local that ends with the call; tests of failures therefore pass their own.
    CMPIPtr<CMPIEnumeration> enumerateFans(const char* nameSpace, CMPIStatus* status = nullptr,
                                           const char* className = "CIM_Fan")
    {
        auto path = makePath(nameSpace, className);
        CMPIStatus local;
        return client_->ft->enumInstances(client_.get(), path.get(), 0, nullptr, status ? status : &local);
    }
    std::string namespaceSent(size_t index)
    {
        // The map holds its own strings, so it stays usable after the parsed request, a temporary
        // here, is freed at the end of this statement.
        auto sent = selectors(request(*transport_, index).get());
        auto found = sent.find("__cimnamespace");
        return found == sent.end() ? "<none>" : found->second;
    }

    NativeClientPtr client_;
    ScriptedTransport* transport_ = nullptr;
};

// The end marker outranks the context: the reply carries "ctx" as well, yet the single request
// expected below means that neither a Pull nor a Release may follow.
TEST_F(Enumerations, AFirstBatchWithTheEndMarkerNeedsNoPull)
{
    connect({okReply(enumerateResponse(fanItem("A") + fanItem("B"), "ctx", true))});
    auto enumeration = enumerateFans("root/cimv2");
    ASSERT_TRUE(enumeration);
    EXPECT_EQ(propertyTexts(*enumeration, "DeviceID"), (std::vector<std::string>{"A", "B"}));
    ASSERT_EQ(transport_->requests.size(), 1u);
    xml::DocPtr sent = request(*transport_, 0);
    EXPECT_EQ(headerText(sent.get(), wsns::kWsman, "ResourceURI"), std::string(kCimBase) + "CIM_Fan");
    EXPECT_EQ(elementText(sent.get(), wsns::kWsman, "EnumerationMode"), "EnumerateObjectAndEPR");
    EXPECT_EQ(elementText(sent.get(), wsns::kWsman, "OptimizeEnumeration"), "");
    EXPECT_EQ(elementText(sent.get(), wsns::kWsman, "MaxElements"), "250");
    EXPECT_EQ(namespaceSent(0), "root/cimv2");
    // The EPR's keys become key properties of each instance.
    const CMPIData first = enumeration->toArray()->getElementAt(0);
    // fanItem lists just DeviceID as a property and puts the namespace among the selectors, so
    // this property can have come from nowhere but the endpoint reference.
    EXPECT_EQ(first.value.inst->getProperty("__cimnamespace").state, CMPI_keyValue);
}

// Three replies with one, one and two items must give one list in arrival order. The last reply
// has the end marker and an empty context, which closes the loop without a Release.
TEST_F(Enumerations, PullsFollowEachContextUntilTheEnd)
{
    connect({okReply(enumerateResponse(fanItem("A"), "c1", false)), okReply(pullResponse(fanItem("B"), "c2", false)),
             okReply(pullResponse(fanItem("C") + fanItem("D"), "", true))});
    auto enumeration = enumerateFans("root/cimv2");
    ASSERT_TRUE(enumeration);
    EXPECT_EQ(propertyTexts(*enumeration, "DeviceID"), (std::vector<std::string>{"A", "B", "C", "D"}));
    ASSERT_EQ(transport_->requests.size(), 3u);
    for (size_t i : {1u, 2u}) {
        xml::DocPtr pull = request(*transport_, i);
        EXPECT_EQ(headerText(pull.get(), wsns::kAddressing, "Action"), wsns::kActionPull);
        // Request 1 hands back c1 from the Enumerate reply, and request 2 hands back c2 from the
        // first Pull. A client that kept using its first context would fail at the second.
        EXPECT_EQ(elementText(pull.get(), wsns::kEnumeration, "EnumerationContext"), i == 1 ? "c1" : "c2");
        EXPECT_EQ(elementText(pull.get(), wsns::kEnumeration, "MaxElements"), "250");
    }
}

// A reply of that status and body as the transport hands it up.
ScriptedReply rawReply(long status, const std::string& body)
{
    // The body is taken as it stands, with no envelope put around it as okReply does. That is what
    // lets a test script empty, truncated or malformed replies.
    ScriptedReply reply;
    reply.status = status;
    reply.body = body;
    return reply;
}

// The actions of the requests sent, in order, by their last path segment.
std::vector<std::string> actionsSent(const ScriptedTransport& transport)
{
    std::vector<std::string> actions;
    for (size_t i = 0; i < transport.requests.size(); ++i) {
        const std::string action = headerText(request(transport, i).get(), wsns::kAddressing, "Action");
        actions.push_back(action.substr(action.rfind('/') + 1));
    }
    return actions;
}

// Each row lets the Enumerate succeed with item A and context c1 and then spoils the first Pull.
// The item already received must not come back as a partial result. Whether a Release follows
// depends on whether the peer answered: with status 0 nothing came back, so no further request is
// tried.
TEST_F(Enumerations, AFailedPullFailsTheEnumerationAndReleasesAContextThePeerStillHolds)
{
    struct Row {
        const char* name;
        ScriptedReply pull;
        CMPIrc rc;
        std::string message;
        std::string detail;
        std::vector<std::string> actions;
        // The system answered, so the connection itself still works.
        bool answered = true;
    };
    const Row rows[] = {
        {.name = "fault", .pull = faultReply("wsman:InternalError", 500), .rc = 1, .message = "wsman:InternalError",
         .detail = "refused", .actions = {"Enumerate", "Pull", "Release"}},
        {.name = "no items and the same context",
         .pull = okReply(pullResponse("", "c1", false)),
         .rc = CMPI_RC_EXCHANGE_FAILED,
         .message = "Enumeration stopped: a Pull brought no items and the same context back",
         .detail = "",
         .actions = {"Enumerate", "Pull", "Release"}},
        {.name = "reply that cannot be read",
         .pull = rawReply(200, "<s:Envelope><s:Body/></s:Envelope>"),
         .rc = CMPI_RC_EXCHANGE_FAILED,
         .message = "Reply is not well-formed XML",
         .detail = "line 1: Namespace prefix s on Body is not defined",
         .actions = {"Enumerate", "Pull", "Release"}},
        {.name = "no reply", .pull = ScriptedReply{.status = 0, .body = "", .lastError = 7, .errorText = "gone"},
         .rc = CMPI_RC_EXCHANGE_FAILED, .message = "gone", .detail = "", .actions = {"Enumerate", "Pull"},
         .answered = false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The third reply is for the Release. In the "no reply" row it stays unused, which the
        // list of actions confirms.
        connect({okReply(enumerateResponse(fanItem("A"), "c1", false)), row.pull, okReply("")});
        CMPIStatus status;
        EXPECT_FALSE(enumerateFans("root/cimv2", &status));
        EXPECT_EQ(status.rc, row.rc);
        EXPECT_EQ(status.msg.value_or(""), row.message);
        EXPECT_EQ(status.detail.value_or(""), row.detail);
        // The fault row ends with rc 1, not with an exchange failure, so its answered flag is left
        // unchecked.
        if (status.rc == CMPI_RC_EXCHANGE_FAILED) {
            EXPECT_EQ(status.answered, row.answered);
        }
        EXPECT_EQ(actionsSent(*transport_), row.actions);
        // Three actions mean that the Release is request 2. None of these Pulls brought a newer
        // context, so c1 is the one to hand back.
        if (row.actions.size() == 3) {
            EXPECT_EQ(elementText(request(*transport_, 2).get(), wsns::kEnumeration, "EnumerationContext"), "c1");
        }
    }
}

// The peer repeats the context "same", but a repeated context alone is no reason to stop while new
// items arrive. Item ids count up from 0 so that the check for progress stays quiet and the bound
// is what ends the loop.
TEST_F(Enumerations, APeerThatNeverEndsTheSequenceIsStoppedAtThePullBound)
{
    // Every Pull brings a new item, so only the bound stops it.
    std::vector<ScriptedReply> replies{okReply(enumerateResponse("", "same", false))};
    for (unsigned i = 0; i < kMaxPullsPerEnumeration; ++i) {
        replies.push_back(okReply(pullResponse(fanItem(std::to_string(i)), "same", false)));
    }
    // Without this last reply the script would run out at the Release.
    replies.push_back(okReply(""));
    connect(std::move(replies));
    CMPIStatus status;
    EXPECT_FALSE(enumerateFans("root/cimv2", &status));
    EXPECT_EQ(status.rc, CMPI_RC_EXCHANGE_FAILED);
    EXPECT_EQ(status.msg.value_or(""), "Enumeration stopped: no end of sequence after 10000 Pulls");
    // The two extra requests are the Enumerate before the Pulls and the Release after them: with
    // the bound of 10000 named in the message, 10002 in all.
    ASSERT_EQ(transport_->requests.size(), kMaxPullsPerEnumeration + 2);
    EXPECT_EQ(actionsSent(*transport_).back(), "Release");
}

// Two Pulls in a row without a new item end the enumeration, whether the context changes or not.
// The Enumerate reply always holds A here, yet rows that pull A again expect three Pulls: the
// first copy from a Pull still passes as news, and the next two do not. In the last row A and B
// pass, then their repeats stop it at the fourth Pull. The Release must name the newest context,
// such as c4 after three Pulls with c2, c3 and c4.
TEST_F(Enumerations, AnEnumerationThatMakesNoProgressIsStoppedAndItsContextReleased)
{
    struct Row {
        const char* name;
        std::vector<ScriptedReply> pulls;
        size_t pullsSent;
        std::string released;
    };
    // The end marker is fixed to false, so no row can finish in the regular way.
    const auto pull = [](const std::string& items, const std::string& context) {
        return okReply(pullResponse(items, context, false));
    };
    const std::string a = fanItem("A");
    const std::string b = fanItem("B");
    // The rows that repeat items script more Pulls than are expected to be sent. A client that
    // stopped too late would still find replies and fail on the list of actions instead of on an
    // exhausted script.
    const Row rows[] = {
        {.name = "one item and the same context",
         .pulls = {pull(a, "c1"), pull(a, "c1"), pull(a, "c1"), pull(a, "c1")},
         .pullsSent = 3,
         .released = "c1"},
        {.name = "one item and a new context each time",
         .pulls = {pull(a, "c2"), pull(a, "c3"), pull(a, "c4"), pull(a, "c5")},
         .pullsSent = 3,
         .released = "c4"},
        {.name = "no items and a new context each time",
         .pulls = {pull("", "c2"), pull("", "c3"), pull("", "c4")},
         .pullsSent = 2,
         .released = "c3"},
        {.name = "items already sent, in turn",
         .pulls = {pull(a, "c2"), pull(b, "c3"), pull(a, "c4"), pull(b, "c5"), pull(a, "c6")},
         .pullsSent = 4,
         .released = "c5"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<ScriptedReply> replies{okReply(enumerateResponse(a, "c1", false))};
        replies.insert(replies.end(), row.pulls.begin(), row.pulls.end());
        replies.push_back(okReply(""));
        connect(std::move(replies));
        CMPIStatus status;
        EXPECT_FALSE(enumerateFans("root/cimv2", &status));
        EXPECT_EQ(status.rc, CMPI_RC_EXCHANGE_FAILED);
        EXPECT_EQ(status.msg.value_or(""), "Enumeration stopped: no progress, two Pulls in a row brought no new item");
        std::vector<std::string> expected{"Enumerate"};
        expected.insert(expected.end(), row.pullsSent, "Pull");
        expected.push_back("Release");
        EXPECT_EQ(actionsSent(*transport_), expected);
        // The Enumerate is request 0 and the Pulls are 1 to pullsSent, which puts the Release at
        // pullsSent + 1.
        EXPECT_EQ(elementText(request(*transport_, row.pullsSent + 1).get(), wsns::kEnumeration, "EnumerationContext"),
                  row.released);
    }
}

// Answers every Pull with one more item after `pause`, as a slow peer does
// that stays just within the request time-out.
class SlowTransport : public ClientTransport {
public:
    explicit SlowTransport(std::chrono::milliseconds pause) : pause_(pause) {}
    void sendRequest(WsManClient& client, std::string body) override
    {
        // The pause is a real sleep, so a test with this transport takes as long as the deadline
        // it waits for.
        std::this_thread::sleep_for(pause_);
        ++requests;
        client.responseStatus = 200;
        const std::string n = std::to_string(requests);
        client.responseBuffer = okReply(pullResponse(fanItem(n), "c" + n, false)).body;
        // Keeps just the latest body, which is enough to see whether the final request was a
        // Release.
        last = std::move(body);
    }
    int requests = 0;
    std::string last;

private:
    std::chrono::milliseconds pause_;
};

// With pauses of 1.5 seconds, six requests take 9 seconds and the seventh passes the 10 second
// deadline. A Release makes eight, so the limit of ten below leaves some room for a slow machine
// while still proving that the loop ended.
TEST_F(Enumerations, TheWholeEnumerationEndsAtItsDeadline)
{
    connect({});
    client_->wsman->timeout = 1;
    auto slow = std::make_unique<SlowTransport>(std::chrono::milliseconds(1500));
    // Taken before the move, because slow is empty once the client owns the transport. transport_
    // still points at the scripted transport that is replaced here, so this test must not read it.
    SlowTransport& transport = *slow;
    client_->wsman->transport = std::move(slow);
    CMPIStatus status;
    EXPECT_FALSE(enumerateFans("root/cimv2", &status));
    EXPECT_EQ(status.rc, CMPI_RC_EXCHANGE_FAILED);
    EXPECT_EQ(status.msg.value_or(""), "Enumeration stopped: not finished within 10 seconds");
    EXPECT_LT(transport.requests, 10);
    EXPECT_NE(transport.last.find(wsns::kActionRelease), std::string::npos);
}

// The fault subcode decides the rc and is also the message. No context was handed out, so the
// script needs no reply for a Release.
TEST_F(Enumerations, AFailedEnumerateGivesTheFaultStatus)
{
    connect({faultReply("wsa:DestinationUnreachable")});
    CMPIStatus status;
    EXPECT_FALSE(enumerateFans("root/cimv2", &status));
    EXPECT_EQ(status.rc, 6);
    EXPECT_EQ(status.msg.value_or(""), "wsa:DestinationUnreachable");
}

// One bare element spoils the whole enumeration, even next to a well wrapped item. The rows differ
// in the clean-up: after the end marker there is nothing to release, otherwise the context from
// the very reply that failed goes back. In the Pull row that is c2 and not c1, so the new context
// has to be taken over before the items are rejected.
TEST_F(Enumerations, ItemsWithoutTheirWrapperFailTheEnumeration)
{
    // A service that ignores the EPR-and-object mode sends the instance
    // elements themselves: without their references the instances cannot be
    // told apart or followed, so the enumeration fails rather than give them
    // half read.
    struct Row {
        const char* name;
        std::vector<ScriptedReply> replies;
        std::vector<std::string> actions;
        // The context the Release hands back, when one is sent.
        std::string released;
    };
    const std::string bare = instanceXml("CIM_Fan", {{"DeviceID", "A"}, {"Name", "front"}});
    const Row rows[] = {
        {.name = "in the first batch, at its end",
         .replies = {okReply(enumerateResponse(fanItem("B") + bare, "", true))},
         .actions = {"Enumerate"},
         .released = ""},
        {.name = "in the first batch, with more to pull",
         .replies = {okReply(enumerateResponse(bare, "c1", false)), okReply("")},
         .actions = {"Enumerate", "Release"},
         .released = "c1"},
        {.name = "in a Pull",
         .replies = {okReply(enumerateResponse(fanItem("B"), "c1", false)), okReply(pullResponse(bare, "c2", false)),
                     okReply("")},
         .actions = {"Enumerate", "Pull", "Release"},
         .released = "c2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        connect(row.replies);
        CMPIStatus status;
        EXPECT_FALSE(enumerateFans("root/cimv2", &status));
        EXPECT_EQ(status.rc, CMPI_RC_EXCHANGE_FAILED);
        EXPECT_EQ(status.msg.value_or(""), "Reply holds an instance without its wsman:Item wrapper");
        EXPECT_EQ(actionsSent(*transport_), row.actions);
        // When a Release is expected it is the last action, so its request index is the number of
        // actions less one.
        if (!row.released.empty()) {
            EXPECT_EQ(elementText(request(*transport_, row.actions.size() - 1).get(), wsns::kEnumeration,
                                  "EnumerationContext"),
                      row.released);
        }
    }
}

// A reply that cannot be used still counts as an answer, so answered stays true in every row.
// Blank space is treated like an empty body, but with an HTTP error status the HTTP text wins over
// "Empty reply", since it tells more.
TEST_F(Enumerations, UnreadableRepliesSayWhatWasWrong)
{
    struct Row {
        const char* name;
        ScriptedReply reply;
        std::string message;
        std::string detail;
    };
    const std::string truncated = okReply(enumerateResponse(fanItem("A"), "", true)).body;
    const Row rows[] = {
        {"empty body", rawReply(200, ""), "Empty reply", ""},
        {"blank body", rawReply(200, " \r\n"), "Empty reply", ""},
        {"truncated XML", rawReply(200, truncated.substr(0, truncated.size() / 2)),
         "Reply is not well-formed XML", "line 1: "},
        {"DOCTYPE", rawReply(200, "<!DOCTYPE e [<!ENTITY x 'y'>]><e>&x;</e>"),
         "Reply refused: it carries a DOCTYPE", ""},
        {"HTTP error keeps its text", rawReply(500, ""),
         "HTTP/HTTPS Error - Internal Server Error", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        connect({row.reply});
        CMPIStatus status;
        EXPECT_FALSE(enumerateFans("root/cimv2", &status));
        EXPECT_EQ(status.rc, CMPI_RC_EXCHANGE_FAILED);
        EXPECT_EQ(status.msg.value_or(""), row.message);
        // Compares just the leading part, because the rest of the text comes from the XML parser.
        // For rows without a detail this compares nothing, and the has_value check after it does
        // the work.
        EXPECT_EQ(status.detail.value_or("").substr(0, row.detail.size()), row.detail);
        EXPECT_EQ(status.detail.has_value(), !row.detail.empty());
        EXPECT_TRUE(status.answered);
    }
}

// The fallback is remembered per class. Fans are found in root/interop at the second request, so
// the next search for fans starts there (request 3), while CIM_Role still starts in the namespace
// it was asked for (request 2). When the remembered namespace turns out empty, the search goes
// back to the implementation namespace (request 4).
TEST_F(Enumerations, AnEmptyAnswerMovesOnceToTheOtherWellKnownNamespaceForThatClassOnly)
{
    NativeClient& client = connect({
        okReply(enumerateResponse("", "", true)),            // fans in root/cimv2: empty
        okReply(enumerateResponse(fanItem("A"), "", true)),  // fans in root/interop: found
        okReply(enumerateResponse(fanItem("C"), "", true)),  // another class: its own namespace only
        okReply(enumerateResponse("", "", true)),            // fans again: root/interop first, empty
        okReply(enumerateResponse(fanItem("B"), "", true)),  // retried in the implementation namespace
    });
    client.implementationNamespace = "root/cimv2";
    auto first = enumerateFans("root/cimv2");
    EXPECT_EQ(propertyTexts(*first, "DeviceID"), std::vector<std::string>{"A"});
    EXPECT_TRUE(client.fallbackAttempted);
    EXPECT_EQ(namespaceSent(0), "root/cimv2");
    EXPECT_EQ(namespaceSent(1), "root/interop");

    // A class found in the other namespace says nothing of where the others live.
    auto other = enumerateFans("root/cimv2", nullptr, "CIM_Role");
    EXPECT_EQ(propertyTexts(*other, "DeviceID"), std::vector<std::string>{"C"});
    EXPECT_EQ(namespaceSent(2), "root/cimv2");
    EXPECT_EQ(transport_->requests.size(), 3u);

    auto second = enumerateFans("root/cimv2");
    EXPECT_EQ(propertyTexts(*second, "DeviceID"), std::vector<std::string>{"B"});
    EXPECT_EQ(namespaceSent(3), "root/interop");
    EXPECT_EQ(namespaceSent(4), "root/cimv2");
    EXPECT_EQ(transport_->requests.size(), 5u);
}

// Both namespaces are empty in the first row, so the enumeration succeeds without items after two
// requests. The attempt is noted on the client, but no namespace is remembered, since nothing was
// found there.
TEST_F(Enumerations, TheFallbackIsTriedOnlyForTheTwoGroupsAndOnlyOnce)
{
    struct Row {
        const char* name;
        const char* nameSpace;
        bool attempted;
        size_t requests;
    };
    const Row rows[] = {
        {.name = "interop group", .nameSpace = "/interop", .attempted = true, .requests = 2},
        {.name = "vendor namespace", .nameSpace = "root/vendor", .attempted = false, .requests = 1},
        {.name = "empty namespace", .nameSpace = "", .attempted = false, .requests = 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        NativeClient& client =
            connect({okReply(enumerateResponse("", "", true)), okReply(enumerateResponse("", "", true)),
                     okReply(enumerateResponse("", "", true))});
        auto result = enumerateFans(row.nameSpace);
        ASSERT_TRUE(result);
        EXPECT_EQ(client.fallbackAttempted, row.attempted);
        EXPECT_TRUE(client.fallbackNamespaces.empty());
        EXPECT_EQ(transport_->requests.size(), row.requests);
        enumerateFans(row.nameSpace);
        // The first row goes from 2 requests to 3 and the others from 1 to 2: a second empty
        // answer on the same client is taken as final.
        EXPECT_EQ(transport_->requests.size(), row.requests + 1) << "no second fallback";
    }
}

// A __cimnamespace key in the path takes the place of the namespace selector, and the key itself
// is not sent as a selector either. It also rules out the fallback: root/cimv2 answers empty here,
// which would otherwise lead to a second request.
TEST_F(Enumerations, AClassPathWithANamespaceKeySendsNoSeparateNamespace)
{
    connect({okReply(enumerateResponse("", "", true))});
    auto path = makePath("root/cimv2", "CIM_Fan", {{"__cimnamespace", "root/cimv2"}});
    CMPIStatus status;
    auto result = client_->ft->enumInstances(client_.get(), path.get(), 0, nullptr, &status);
    ASSERT_TRUE(result);
    EXPECT_EQ(namespaceSent(0), "<none>");
    EXPECT_EQ(transport_->requests.size(), 1u);
}

// Names are asked for without OptimizeEnumeration, so the Enumerate reply has no items, and
// without MaxElements in the Pull. Contrast this with instances, where both are sent.
TEST_F(Enumerations, NamesComeOnePerPull)
{
    connect({okReply(enumerateResponse("", "c1", false)),
             okReply(pullResponse("<wsman:Item>" + eprXml("CIM_Fan", {{"DeviceID", "A"}}) + "</wsman:Item>", "c2", false)),
             okReply(pullResponse("<wsman:Item>" + eprXml("CIM_Fan", {{"DeviceID", "B"}}) + "</wsman:Item>", "", true))});
    auto path = makePath("root/cimv2", "CIM_Fan");
    CMPIStatus status;
    auto names = client_->ft->enumInstanceNames(client_.get(), path.get(), &status);
    ASSERT_TRUE(names);
    EXPECT_EQ(status.rc, 0);
    const CMPIArray* items = names->toArray();
    ASSERT_EQ(items->getSize(), 2u);
    EXPECT_EQ(items->getElementAt(1).type, CMPI_ref);
    EXPECT_STREQ(items->getElementAt(1).value.ref->getKey("DeviceID").value.string->getCharPtr(), "B");
    xml::DocPtr sent = request(*transport_, 0);
    EXPECT_EQ(elementText(sent.get(), wsns::kWsman, "EnumerationMode"), "EnumerateEPR");
    EXPECT_EQ(elementText(sent.get(), wsns::kWsman, "OptimizeEnumeration"), "<none>");
    EXPECT_EQ(elementText(request(*transport_, 1).get(), wsns::kEnumeration, "MaxElements"), "<none>");
}

// The Pull reply holds a bare instance here, without a wsman:Item around it. A query accepts that
// form, while enumInstances refuses it.
TEST_F(Enumerations, QueriesSendACqlFilterOnlyWithAQueryText)
{
    for (const char* query : {"SELECT * FROM CIM_Fan WHERE DeviceID = 'A'", ""}) {
        SCOPED_TRACE(query);
        connect({okReply(enumerateResponse("", "c1", false)),
                 okReply(pullResponse(instanceXml("CIM_Fan", {{"DeviceID", "A"}}), "", true))});
        auto path = makePath("root/cimv2", "CIM_Fan");
        CMPIStatus status;
        auto result = client_->ft->execQuery(client_.get(), path.get(), query, "WQL", &status);
        ASSERT_TRUE(result);
        EXPECT_EQ(propertyTexts(*result, "DeviceID"), std::vector<std::string>{"A"});
        xml::DocPtr sent = request(*transport_, 0);
        // filter points into the tree owned by sent, so sent has to outlive the checks below.
        const xmlNode* filter =
            xml::findSelfOrDescendant(xml::rootElement(sent.get()), wsns::kWsman, "Filter");
        if (*query == '\0') {
            EXPECT_EQ(filter, nullptr);
            continue;
        }
        ASSERT_NE(filter, nullptr);
        // The caller passes "WQL" as the language, and the filter is still expected to name the
        // CQL dialect.
        EXPECT_EQ(xml::attribute(filter, "Dialect").value_or(""), wsns::kCqlDialect);
        EXPECT_EQ(xml::nodeText(filter).value_or(""), query);
    }
}

// The MaxElements of each request sent, in order ("<none>" for a Release).
std::vector<std::string> maxElementsSent(const ScriptedTransport& transport)
{
    std::vector<std::string> counts;
    for (size_t i = 0; i < transport.requests.size(); ++i) {
        xml::DocPtr sent = request(transport, i);
        // An Enumerate carries its count in the WS-Management namespace and a Pull in the
        // enumeration namespace, so the first lookup settles Enumerates and the second one Pulls.
        const std::string optimised = elementText(sent.get(), wsns::kWsman, "MaxElements");
        counts.push_back(optimised != "<none>" ? optimised : elementText(sent.get(), wsns::kEnumeration,
                                                                         "MaxElements"));
    }
    return counts;
}

// A refusal halves the count, and the refused count becomes a ceiling. 250 is refused and 125
// works; the small reply lets the Pull ask for 249, one below the refusal. 249 and its half 124
// are refused and 62 works, so the last Pull may ask for 123.
TEST_F(Enumerations, RepliesTooLargeForTheEnvelopeAreAskedForAgainWithFewerItems)
{
    connect({faultReply("wsman:EncodingLimit"), okReply(enumerateResponse(fanItem("A"), "c1", false)),
             faultReply("wsman:EncodingLimit"), faultReply("wsman:EncodingLimit"),
             okReply(pullResponse(fanItem("B"), "c2", false)), okReply(pullResponse(fanItem("C"), "", true))});
    auto enumeration = enumerateFans("root/cimv2");
    ASSERT_TRUE(enumeration);
    EXPECT_EQ(propertyTexts(*enumeration, "DeviceID"), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(actionsSent(*transport_),
              (std::vector<std::string>{"Enumerate", "Enumerate", "Pull", "Pull", "Pull", "Pull"}));
    // A small reply asks for more again, but never for a count once refused.
    EXPECT_EQ(maxElementsSent(*transport_), (std::vector<std::string>{"250", "125", "249", "124", "62", "123"}));
    // A refused Pull does not move the enumeration on. The two retries must send c1 again, and c2
    // is used from request 5 onwards.
    for (size_t i : {2u, 3u, 4u}) {
        EXPECT_EQ(elementText(request(*transport_, i).get(), wsns::kEnumeration, "EnumerationContext"), "c1");
    }
}

// After a refusal, the Pulls ask for as many items of the size the replies
// show as fit the envelope, rather than keeping the halved count.
TEST_F(Enumerations, ItemsAskedForGrowBackToWhatFitsTheEnvelope)
{
    // Makes an item weigh more than 2000 bytes, so that the size of the items matters when the
    // next count is worked out.
    const std::string padding(2000, 'x');
    const auto item = [&](const std::string& id) {
        return itemXml("CIM_Fan", {{"DeviceID", id}, {"ElementName", padding}},
                       {{"DeviceID", id}, {"__cimnamespace", "root/cimv2"}});
    };
    // The ids are single letters, so A, B and C give items of the same length and one can stand
    // for all.
    const std::string itemBytes = item("A");
    connect({faultReply("wsman:EncodingLimit"), okReply(enumerateResponse(item("A") + item("B"), "c1", false)),
             okReply(pullResponse(item("C"), "", true))});
    auto enumeration = enumerateFans("root/cimv2");
    ASSERT_TRUE(enumeration);
    EXPECT_EQ(propertyTexts(*enumeration, "DeviceID"), (std::vector<std::string>{"A", "B", "C"}));
    const std::vector<std::string> asked = maxElementsSent(*transport_);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1], "125");
    const unsigned grown = static_cast<unsigned>(std::stoul(asked[2]));
    // The exact count depends on how the client measures the replies. The test therefore fixes the
    // range: above the halved 125, and no more items than the envelope can hold at this size.
    EXPECT_GT(grown, 125u);
    EXPECT_LE(grown * itemBytes.size(), kMaxEnvelopeSize);
}

// Halving rounds down from 250 to 1, which takes eight requests. At 1 there is nothing left to
// halve, so the fault itself becomes the result.
TEST_F(Enumerations, AnItemThatNeverFitsFailsWithTheFaultAfterOneItemWasAskedFor)
{
    // One reply more than the eight needed: a client that asked again for a single item would get
    // an answer and show up as an extra "1" in the counts.
    connect(std::vector<ScriptedReply>(9, faultReply("wsman:EncodingLimit")));
    CMPIStatus status;
    EXPECT_FALSE(enumerateFans("root/cimv2", &status));
    EXPECT_EQ(status.msg.value_or(""), "wsman:EncodingLimit");
    EXPECT_EQ(maxElementsSent(*transport_),
              (std::vector<std::string>{"250", "125", "62", "31", "15", "7", "3", "1"}));
}

// A peer that sends an instance again, in one reply or in a later one, with
// its selectors in another order, and even with other property values: one
// instance, the first copy. Another instance that shares a key value is
// still another instance.
TEST_F(Enumerations, AnItemWhoseKeysWereSeenIsDroppedAndTheFirstKept)
{
    // The name tells the copies apart: "first" has to survive and "copy" must not. The reordered
    // form lists the same two selectors the other way round, which has to count as the same
    // instance.
    const auto fan = [](const std::string& id, const std::string& name, bool reordered) {
        const std::vector<std::pair<std::string, std::string>> keys =
            reordered ? std::vector<std::pair<std::string, std::string>>{{"__cimnamespace", "root/cimv2"},
                                                                         {"DeviceID", id}}
                      : std::vector<std::pair<std::string, std::string>>{{"DeviceID", id},
                                                                         {"__cimnamespace", "root/cimv2"}};
        return itemXml("CIM_Fan", {{"DeviceID", id}, {"ElementName", name}}, keys);
    };
    // Shares DeviceID A with the first fan but lives in another namespace. A comparison by
    // DeviceID alone would drop it; with all keys compared it is the fourth result.
    const std::string twin = itemXml("CIM_Fan", {{"DeviceID", "A"}, {"ElementName", "other namespace"}},
                                     {{"DeviceID", "A"}, {"__cimnamespace", "root/interop"}});
    connect({okReply(enumerateResponse(fan("A", "first", false) + fan("A", "copy", false) + fan("B", "first", false),
                                       "c1", false)),
             okReply(pullResponse(fan("A", "copy", true) + fan("C", "first", false), "c2", false)),
             okReply(pullResponse(fan("B", "copy", true) + twin + fan("C", "copy", false), "", true))});
    auto enumeration = enumerateFans("root/cimv2");
    ASSERT_TRUE(enumeration);
    EXPECT_EQ(propertyTexts(*enumeration, "DeviceID"), (std::vector<std::string>{"A", "B", "C", "A"}));
    EXPECT_EQ(propertyTexts(*enumeration, "ElementName"),
              (std::vector<std::string>{"first", "first", "first", "other namespace"}));
}

// The second Pull brings A again and is dropped, but one Pull without news does not end the
// enumeration, so the third is still sent and delivers B.
TEST_F(Enumerations, ANameWhoseKeysWereSeenIsDropped)
{
    const auto name = [](const char* id) {
        return "<wsman:Item>" + eprXml("CIM_Fan", {{"DeviceID", id}}) + "</wsman:Item>";
    };
    connect({okReply(enumerateResponse("", "c1", false)), okReply(pullResponse(name("A"), "c2", false)),
             okReply(pullResponse(name("A"), "c3", false)), okReply(pullResponse(name("B"), "", true))});
    auto path = makePath("root/cimv2", "CIM_Fan");
    CMPIStatus status;
    auto names = client_->ft->enumInstanceNames(client_.get(), path.get(), &status);
    ASSERT_TRUE(names);
    const CMPIArray* items = names->toArray();
    ASSERT_EQ(items->getSize(), 2u);
    EXPECT_STREQ(items->getElementAt(0).value.ref->getKey("DeviceID").value.string->getCharPtr(), "A");
    EXPECT_STREQ(items->getElementAt(1).value.ref->getKey("DeviceID").value.string->getCharPtr(), "B");
}

}  // namespace
}  // namespace pelk
