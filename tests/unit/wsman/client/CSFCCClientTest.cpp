// The CIM client over the operation table: the status rule, the names
// fallback, the try operations, argument conversions and the shared client.
#include "ClientTestSupport.h"

#include "../LiveObjectsTest.h"
#include "wsman/CSFCCClient.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using namespace test;

// Drives CSFCCClient over a scripted transport and checks how replies turn into results,
// exceptions or empty optionals. The fixture keeps raw pointers to the native client and its
// transport, so tests can swap entries of the operation table and count requests. drain() turns a
// returned iterator into a list of texts to compare. The names fallback is a flag shared by the
// whole process, so the fixture clears it around each test.
std::string namedFanItem(const std::string& id)
{
    return itemXml("CIM_Fan", {{"DeviceID", id}, {"Name", "fan " + id}}, {{"DeviceID", id}});
}

// Has neither a status nor a body, so the client sees a failed exchange rather than an answer.
const ScriptedReply kLost{.status = 0, .body = "", .lastError = 7, .errorText = "Could not connect"};

class SFCCClient : public LiveObjectsTest {
protected:
    // A test that triggers the fallback leaves the flag set. Left over, it would make later name
    // enumerations skip the names request and read the wrong scripted reply.
    void SetUp() override { namesFallbackActive = false; }
    void TearDown() override
    {
        // Drops the client first, so what it holds is gone by the time the base class's TearDown
        // runs.
        client_.reset();
        namesFallbackActive = false;
        LiveObjectsTest::TearDown();
    }
    CSFCCClient& connect(std::vector<ScriptedReply> replies)
    {
        NativeClientPtr native = scriptedClient(std::move(replies), &transport_);
        // Taken before the move, as the unique pointer is empty afterwards. The pointer is good
        // only while client_ or a copy of it lives.
        native_ = native.get();
        client_ = std::make_unique<CSFCCClient>(std::move(native));
        return *client_;
    }
    static CCIMObjectPath fanClass() { return CCIMObjectPath("root/cimv2", "CIM_Fan"); }

    std::unique_ptr<CSFCCClient> client_;
    NativeClient* native_ = nullptr;
    ScriptedTransport* transport_ = nullptr;
};

// Collects one text per element and then releases the iterator. T has to be spelled out by
// callers, since it can't be deduced from a lambda passed for a std::function.
template <class T>
std::vector<std::string> drain(CIMKeyIterator<T> iterator, const std::function<std::string(T&)>& describe)
{
    std::vector<std::string> seen;
    while (!iterator.atEnd) {
        seen.push_back(describe(*iterator.key->current()));
        // next() is called only when hasNext() allows it, so the loop ends on the last element
        // without stepping past it.
        if (!iterator.key->hasNext()) {
            break;
        }
        iterator.key->next();
    }
    // Also reached for an empty enumeration, where the loop body never runs.
    iterator.key->release();
    return seen;
}

// Four replies serve five calls. The throwing form maps a lost connection to EConnectionFailed and
// a fault to ECIMError with its status, 6 for DestinationUnreachable. The try forms return an
// empty optional for the lost reply, for the fault, and for the last call, which finds the script
// used up.
TEST_F(SFCCClient, StatusRuleTurnsLostConnectionsAndFaultsIntoTheirErrors)
{
    CSFCCClient& client = connect({kLost, faultReply("wsa:DestinationUnreachable"), kLost,
                                   faultReply("wsman:InternalError")});
    EXPECT_THROW(client.enumerateInstances(fanClass(), 0, {}), EConnectionFailed);
    try {
        client.enumerateInstances(fanClass(), 0, {});
        // Reached only if nothing was thrown. A catch block is used because the status code has to
        // be read from the error.
        ADD_FAILURE() << "no error";
    } catch (const ECIMError& error) {
        EXPECT_EQ(error.statusCode(), 6);
    }
    EXPECT_FALSE(client.tryEnumerateInstances(fanClass(), 0, {})) << "300 gives an empty optional";
    EXPECT_FALSE(client.tryAssociators(fanClass(), "", "CIM_Fan", "", "", 0, {}));
    EXPECT_FALSE(client.tryReferences(fanClass(), "", "", 0, {})) << "no reply left: 300";
}

TEST_F(SFCCClient, TryEnumerationGivesTheInstancesWhenItWorks)
{
    CSFCCClient& client = connect({okReply(enumerateResponse(namedFanItem("A"), "", true))});
    auto result = client.tryEnumerateInstances(fanClass(), 0, {});
    ASSERT_TRUE(result);
    EXPECT_EQ(drain<CCIMInstance>(*result, [](CCIMInstance& i) { return i.getProperty("Name").data().toString(); }),
              std::vector<std::string>{"fan A"});
}

TEST_F(SFCCClient, EachTryFormKeepsWhyItGaveNothingUntilOneGivesAResult)
{
    // A walk below a target reports "not found" with this reason, so the
    // association forms must keep it as the enumeration does.
    using Result = std::optional<CIMKeyIterator<CCIMInstance>>;
    struct Row {
        const char* name;
        std::function<Result(CSFCCClient&)> run;
    };
    const Row rows[] = {
        {.name = "instances", .run = [](CSFCCClient& c) { return c.tryEnumerateInstances(fanClass(), 0, {}); }},
        {.name = "associators",
         .run = [](CSFCCClient& c) { return c.tryAssociators(fanClass(), "", "CIM_Fan", "", "", 0, {}); }},
        {.name = "references", .run = [](CSFCCClient& c) { return c.tryReferences(fanClass(), "", "", 0, {}); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CSFCCClient& client =
            connect({faultReply("wsman:AccessDenied"), okReply(enumerateResponse(namedFanItem("A"), "", true))});
        EXPECT_FALSE(row.run(client));
        const EnumerationFailure failure = client.lastEnumerationFailure();
        // rfind with position 0 matches only at the start, so the reason must begin with the
        // subcode, while the text may hold it anywhere.
        EXPECT_EQ(failure.reason.rfind("wsman:AccessDenied", 0), 0U) << failure.reason;
        EXPECT_NE(failure.text.find("wsman:AccessDenied"), std::string::npos) << failure.text;
        Result found = row.run(client);
        ASSERT_TRUE(found);
        EXPECT_EQ(drain<CCIMInstance>(*found, [](CCIMInstance& i) { return i.getProperty("Name").data().toString(); }),
                  std::vector<std::string>{"fan A"});
        // A success must clear the earlier failure, or a caller would read an old reason next to a
        // good result.
        EXPECT_EQ(client.lastEnumerationFailure().reason, "");
        EXPECT_EQ(client.lastEnumerationFailure().text, "");
    }
}

// The first call costs two requests, the refused names enumeration and the instance enumeration
// that replaces it. The second call costs one, because the flag is already set, which makes three
// in all. The paths are still returned as names, with DeviceID as their key.
TEST_F(SFCCClient, RefusedNameEnumerationsTurnIntoInstanceEnumerationsForTheWholeProcess)
{
    CSFCCClient& client = connect({faultReply("wsman:UnsupportedFeature"),
                                   okReply(enumerateResponse(namedFanItem("A"), "", true)),
                                   okReply(enumerateResponse(namedFanItem("B"), "", true))});
    auto describe = [](CCIMObjectPath& p) { return p.getKey("DeviceID").data().toString(); };
    EXPECT_EQ(drain<CCIMObjectPath>(client.enumerateInstanceNames(fanClass(), {"DeviceID"}), describe),
              std::vector<std::string>{"A"});
    EXPECT_TRUE(namesFallbackActive);
    xml::DocPtr fallback = request(*transport_, 1);
    EXPECT_EQ(elementText(fallback.get(), "http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd", "EnumerationMode"),
              "EnumerateObjectAndEPR");

    EXPECT_EQ(drain<CCIMObjectPath>(client.enumerateInstanceNames(fanClass(), {"DeviceID"}), describe),
              std::vector<std::string>{"B"});
    EXPECT_EQ(transport_->requests.size(), 3u) << "the second call enumerates instances at once";
}

// Only some refusals start the fallback. An InternalError is thrown and leaves the flag clear, so
// the next call would ask for names again.
TEST_F(SFCCClient, OtherNameFailuresAreThrownUnchanged)
{
    CSFCCClient& client = connect({faultReply("wsman:InternalError")});
    EXPECT_THROW(client.enumerateInstanceNames(fanClass(), {}), ECIMError);
    EXPECT_FALSE(namesFallbackActive);
}

// The EPR in the reply has no namespace selector, so root/cimv2 can only come from the request
// path. The first response is empty and leaves context c1 open, so the item arrives through a
// pull.
TEST_F(SFCCClient, NamesTakeTheNamespaceOfTheRequestPath)
{
    CSFCCClient& client =
        connect({okReply(enumerateResponse("", "c1", false)),
                 okReply(pullResponse("<wsman:Item>" + eprXml("CIM_Fan", {{"DeviceID", "A"}}) + "</wsman:Item>", "", true))});
    EXPECT_EQ(drain<CCIMObjectPath>(client.enumerateInstanceNamesRaw(fanClass()),
                                    [](CCIMObjectPath& p) { return p.getNameSpace(); }),
              std::vector<std::string>{"root/cimv2"});
}

// The reply holds properties but no EPR, so the key DeviceID=A of the returned instance comes from
// the path that was asked for.
TEST_F(SFCCClient, GetInstanceAsksForEveryPropertyAndNamesTheInstanceByTheRequest)
{
    CSFCCClient& client = connect({okReply(instanceXml("CIM_Fan", {{"DeviceID", "A"}, {"Name", "fan"}}))});
    CCIMObjectPath path("root/cimv2", std::string(kCimBase) + "CIM_Fan");
    path.addKey("DeviceID", CCIMData::fromString("A"));
    CCIMInstance instance = client.getInstance(path, 0, {});
    EXPECT_EQ(instance.getPropertyCount(), 2u);
    EXPECT_EQ(instance.getObjectPath().getKey("DeviceID").data().toString(), "A");
}

TEST_F(SFCCClient, EntriesMissingTheirResultThrowCIMErrors)
{
    CSFCCClient& client = connect({});
    // Each scripted client has its own copy of the operation table, so the replacement does not
    // reach other clients.
    native_->ft->getInstance = [](NativeClient*, const CMPIObjectPath*, std::uint32_t, const NativePropertyList* list,
                                  CMPIStatus*) -> CMPIPtr<CMPIInstance> {
        EXPECT_EQ(list, nullptr) << "an empty list passes no list";
        return nullptr;
    };
    try {
        client.getInstance(fanClass(), 0, {});
        ADD_FAILURE() << "no error";
    } catch (const ECIMError& error) {
        // The entry returned null without touching the status, so the error carries 0. A null
        // result has to throw even when the status reports success.
        EXPECT_EQ(error.statusCode(), 0);
    }
}

// Only the exact text NULL becomes an absent argument. Lower case null and NULL with a trailing
// space are passed on as they are. An entry that returns no subscription text reads as N/A to the
// caller.
TEST_F(SFCCClient, SubscriptionArgumentsNamedNULLArePassedAsAbsent)
{
    CSFCCClient& client = connect({});
    // Static because the lambda captures nothing and could not reach a local variable.
    static SubscribeArgs passed;
    native_->ft->subscribeWithArgs = [](NativeClient*, const CMPIObjectPath*, const SubscribeArgs& args,
                                        CMPIStatus*) -> std::optional<std::string> {
        passed = args;
        return std::nullopt;
    };
    EXPECT_EQ(client.subscribeWithArguments(fanClass(), {"NULL", "null", "NULL ", "0"}), "N/A");
    EXPECT_EQ(passed, (SubscribeArgs{std::nullopt, "null", "NULL ", "0"}));
}

TEST_F(SFCCClient, CopiesShareTheClientAndTheLastOneReleasesIt)
{
    static int releases = 0;
    // The counter outlives a run of the test, so it is cleared in case the test is repeated in the
    // same process.
    releases = 0;
    {
        CSFCCClient& client = connect({});
        native_->ft->release = [](NativeClient* native) {
            ++releases;
            // Passes on to the real release, so counting the call does not leak the client.
            return wsmanReleaseClient(native);
        };
        CSFCCClient copy(client);
        // Destroys the original while the copy lives. The count must stay 0 and the copy must
        // still answer, and it rises to 1 only when the copy leaves the scope.
        client_.reset();
        EXPECT_EQ(releases, 0);
        EXPECT_EQ(copy.getHostName(), "127.0.0.1");
        EXPECT_EQ(copy.getNamespace(), "");
    }
    EXPECT_EQ(releases, 1);
}

}  // namespace
}  // namespace pelk
