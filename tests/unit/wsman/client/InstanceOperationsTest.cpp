// Single-exchange operations against scripted replies: what each request
// carries, how replies become values, and the status of every failure.
#include "ClientTestSupport.h"

#include "../LiveObjectsTest.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/soap/WsManNamespaces.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using namespace test;

// Calls the operations of a client's function table that need one exchange, or a Get followed by a
// Put, and checks the request sent, the value returned and the status. A test scripts the replies
// with connect, builds a path with fan or makePath, calls the operation through client.ft and then
// reads the requests back from transport_ by index. Failures show up in the status and, for
// refused input, in the absence of a request. Strings returned inside a CMPIData are put into an
// owning pointer by the test, which has to keep it alive while the text is read. This constant is
// the class name in its full form, which serves as resource URI, as XML namespace and as start of
// the method actions.
const std::string kFanUri = std::string(kCimBase) + "CIM_Fan";

class InstanceOperations : public LiveObjectsTest {
protected:
    // Replaces both the client and the transport pointer, so a table row starts without requests
    // from the row before. References to the previous client end here.
    NativeClient& connect(std::vector<ScriptedReply> replies)
    {
        client_ = scriptedClient(std::move(replies), &transport_);
        return *client_;
    }
    // One key and a namespace. Operations on an existing instance send both as selectors, the
    // namespace under the name __cimnamespace.
    CMPIPtr<CMPIObjectPath> fan() { return makePath("root/cimv2", kFanUri, {{"DeviceID", "FAN0"}}); }

    NativeClientPtr client_;
    ScriptedTransport* transport_ = nullptr;
};

// Checks the type before reading the union, since another member may be the one in use. Null
// stands for both a wrong type and a missing string, and EXPECT_STREQ reports null as a failure
// instead of reading through it.
const char* text(const CMPIData& data)
{
    return data.type == CMPI_string && data.value.string != nullptr ? data.value.string->getCharPtr() : nullptr;
}

// These entries exist so that callers can call them without a check, and they report 301 without
// touching the network. enumClassNames and enumClasses share one function, so calling one covers
// both.
TEST_F(InstanceOperations, UnsupportedEntriesAnswer301WithoutMessageOrResult)
{
    NativeClient& client = connect({});
    const ClientOperationTable& ft = *client.ft;
    EXPECT_EQ(ft.version, 1);
    EXPECT_EQ(ft.enumClassNames, ft.enumClasses);
    EXPECT_EQ(ft.reserved, nullptr);
    auto path = fan();
    CMPIStatus status;
    EXPECT_EQ(ft.clone(&client, &status), nullptr);
    EXPECT_EQ(status.rc, 301);
    EXPECT_FALSE(status.msg);
    // Cleared between calls, otherwise the 301 of the call before would hide an entry that sets
    // nothing.
    status = {};
    EXPECT_FALSE(ft.getClass(&client, path.get(), 0, nullptr, &status));
    EXPECT_EQ(status.rc, 301);
    status = {};
    EXPECT_FALSE(ft.enumClassNames(&client, path.get(), 0, &status));
    EXPECT_EQ(status.rc, 301);
    EXPECT_FALSE(status.msg);
    EXPECT_TRUE(transport_->requests.empty());
}

// The reply holds three properties and the list names one, so the client itself has to drop the
// others.
TEST_F(InstanceOperations, GetSendsTheClassNameAndSelectorsAndKeepsListedProperties)
{
    NativeClient& client = connect({okReply(instanceXml("CIM_Fan", {{"DeviceID", "FAN0"}, {"Name", "Fan"}, {"Speed", "90"}}))});
    auto path = fan();
    const NativePropertyList wanted{"Name"};
    // A value that no success would produce, which shows that getInstance writes the status on
    // failure only. getProperty differs: it sets 0 on success.
    CMPIStatus status{7, "untouched"};
    CMPIPtr<CMPIInstance> instance = client.ft->getInstance(&client, path.get(), 0, &wanted, &status);
    ASSERT_TRUE(instance);
    EXPECT_EQ(status.rc, 7) << "success leaves the status alone";
    EXPECT_EQ(instance->getPropertyCount(), 1u);
    EXPECT_STREQ(text(instance->getProperty("Name")), "Fan");

    xml::DocPtr sent = request(*transport_, 0);
    EXPECT_EQ(headerText(sent.get(), wsns::kAddressing, "Action"), wsns::kActionGet);
    EXPECT_EQ(headerText(sent.get(), wsns::kWsman, "ResourceURI"), kFanUri);
    EXPECT_EQ(selectors(sent.get()),
              (std::map<std::string, std::string>{{"DeviceID", "FAN0"}, {"__cimnamespace", "root/cimv2"}}));
}

// The body is looked at before the HTTP status: a fault sent with status 200 is still a failure
// with the rc of its subcode. Without a body the HTTP status gives the message, and an error
// status with a body that holds no fault ends as rc 1, "Unknown Error".
TEST_F(InstanceOperations, FailedExchangesGiveTheirStatuses)
{
    struct Row {
        const char* name;
        ScriptedReply reply;
        int rc;
        const char* message;
    };
    const Row rows[] = {
        {.name = "no connection", .reply = {.status = 0, .body = "", .lastError = 7, .errorText = "Could not connect to 127.0.0.1"},
         .rc = 300, .message = "Could not connect to 127.0.0.1"},
        {.name = "401 without body", .reply = {.status = 401, .body = "", .lastError = 0, .errorText = ""}, .rc = 300,
         .message = "HTTP/HTTPS Error - Unauthorized"},
        {.name = "fault", .reply = faultReply("wsman:InvalidSelectors"), .rc = 4, .message = "wsman:InvalidSelectors"},
        {.name = "fault with status 200", .reply = faultReply("wsa:DestinationUnreachable", 200), .rc = 6,
         .message = "wsa:DestinationUnreachable"},
        {.name = "500 without subcode", .reply = {.status = 500, .body = okReply("<x/>").body, .lastError = 0, .errorText = ""},
         .rc = 1, .message = "Unknown Error"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The reply is scripted twice, once for the Get and once for the delete, which must map it
        // to the same rc.
        NativeClient& client = connect({row.reply, row.reply});
        auto path = fan();
        CMPIStatus status;
        EXPECT_FALSE(client.ft->getInstance(&client, path.get(), 0, nullptr, &status));
        EXPECT_EQ(status.rc, row.rc);
        EXPECT_EQ(status.msg.value_or("<none>"), row.message);
        const CMPIStatus deleted = client.ft->deleteInstance(&client, path.get());
        EXPECT_EQ(deleted.rc, row.rc);
    }
}

// The returned path combines two sources. The request path has no keys, so FAN9 can come from the
// reply alone, while the class name is expected in its full form.
TEST_F(InstanceOperations, CreateSendsTheClassElementAndReturnsTheCreatedPath)
{
    const std::string created = "<wxf:ResourceCreated xmlns:wxf='http://schemas.xmlsoap.org/ws/2004/09/transfer'>" +
                                eprXml("CIM_Fan", {{"DeviceID", "FAN9"}}).substr(0) + "</wxf:ResourceCreated>";
    std::string body = created;
    // The EPR sits inside ResourceCreated with the EndpointReference's children.
    NativeClient& client = connect({okReply(body)});
    auto path = makePath("root/cimv2", kFanUri);
    CMPIInstance instance(*path);
    CMPIValue value;
    value.chars = "FAN9";
    instance.setProperty("A", &value, CMPI_chars);
    value.chars = "x";
    instance.setProperty("B", &value, CMPI_chars);
    CMPIStatus status;
    CMPIPtr<CMPIObjectPath> result = client.ft->createInstance(&client, path.get(), &instance, &status);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->getClassName().value_or(""), kFanUri);
    EXPECT_STREQ(text(result->getKey("DeviceID")), "FAN9");

    xml::DocPtr sent = request(*transport_, 0);
    EXPECT_EQ(headerText(sent.get(), wsns::kAddressing, "Action"), wsns::kActionCreate);
    // Unlike a Get, a create has no instance to select, so the namespace of the path is not sent
    // either.
    EXPECT_TRUE(selectors(sent.get()).empty()) << "create sends no namespace selector";
    const xmlNode* body_ = xml::findChild(xml::rootElement(sent.get()), wsns::kSoap, "Body");
    const xmlNode* root = xml::firstElementChild(body_);
    // The namespace of the element is the whole class URI and its local name is the last segment,
    // CIM_Fan. The properties share that namespace and keep the order in which they were set.
    ASSERT_TRUE(xml::isElement(root, kFanUri.c_str(), "CIM_Fan"));
    const xmlNode* a = xml::firstElementChild(root);
    EXPECT_TRUE(xml::isElement(a, kFanUri.c_str(), "A"));
    EXPECT_TRUE(xml::isElement(xml::nextElementSibling(a), kFanUri.c_str(), "B"));
}

// Covers four cases of laying new values over stored ones. DeviceID is not in the instance and
// stays as read. X has two stored values and one new one, so the first is overwritten and the
// second becomes nil. Y was nil and must lose the mark when it gets a value. Z was not stored and
// is added at the end.
TEST_F(InstanceOperations, ModifyWritesOverTheGetReplyAndNilsSurplusValues)
{
    const std::string stored =
        "<p:CIM_Fan xmlns:p='" + kFanUri + "'><p:DeviceID>FAN0</p:DeviceID><p:X>old1</p:X><p:X>old2</p:X>"
        "<p:Y xsi:nil='true'/></p:CIM_Fan>";
    // The first reply answers the Get, the second the Put.
    NativeClient& client = connect({okReply(stored), okReply("")});
    auto path = fan();
    CMPIInstance instance(*path);
    CMPIValue value;
    value.chars = "new";
    instance.setProperty("X", &value, CMPI_chars);
    value.chars = "y";
    instance.setProperty("Y", &value, CMPI_chars);
    value.chars = "z";
    instance.setProperty("Z", &value, CMPI_chars);

    EXPECT_EQ(client.ft->modifyInstance(&client, path.get(), &instance).rc, 0);
    ASSERT_EQ(transport_->requests.size(), 2u);
    xml::DocPtr put = request(*transport_, 1);
    EXPECT_EQ(headerText(put.get(), wsns::kAddressing, "Action"), wsns::kActionPut);
    const xmlNode* fanElement = xml::firstElementChild(xml::findChild(xml::rootElement(put.get()), wsns::kSoap, "Body"));
    std::vector<std::string> seen;
    for (xmlNode* child = xml::firstElementChild(fanElement); child != nullptr; child = xml::nextElementSibling(child)) {
        // Writes a child as name=text and adds "(nil)" where the attribute is set, so that an
        // emptied X is told apart from an X with empty text.
        seen.push_back(std::string(xml::localName(child)) + "=" + xml::nodeText(child).value_or("") +
                       (xml::attribute(child, "nil").value_or("") == "true" ? "(nil)" : ""));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"DeviceID=FAN0", "X=new", "X=(nil)", "Y=y", "Z=z"}));
}

// The Put is built from the Get reply, so without one there is nothing to send. The fault of the
// Get becomes the status of the whole call.
TEST_F(InstanceOperations, ModifyStopsAtAFailedGet)
{
    NativeClient& client = connect({faultReply("wsa:DestinationUnreachable")});
    auto path = fan();
    CMPIInstance instance(*path);
    const CMPIStatus status = client.ft->modifyInstance(&client, path.get(), &instance);
    EXPECT_EQ(status.rc, 6);
    EXPECT_EQ(transport_->requests.size(), 1u);
}

// The stored instance has one V and the array has two values: 4 overwrites the stored element and
// 5 needs a new one. Sending just the first value would lose data without an error.
TEST_F(InstanceOperations, SetPropertySendsEveryElementOfAnyArray)
{
    const std::string stored = "<p:CIM_Fan xmlns:p='" + kFanUri + "'><p:V>1</p:V></p:CIM_Fan>";
    NativeClient& client = connect({okReply(stored), okReply("")});
    auto path = fan();
    // Starts with size 0, so that the two appended values are the whole array.
    CMPIPtr<CMPIArray> array = CMNewArray(0, CMPI_uint16);
    for (std::uint16_t v : {4, 5}) {
        CMPIValue element;
        element.uint16 = v;
        array->appendElement(&element, CMPI_uint16);
    }
    CMPIValue value;
    // value merely borrows the array, which array still owns, so array has to live until
    // setProperty returns.
    value.array = array.get();
    EXPECT_EQ(client.ft->setProperty(&client, path.get(), "V", &value, CMPI_uint16 | CMPI_ARRAY).rc, 0);
    xml::DocPtr put = request(*transport_, 1);
    const xmlNode* fanElement = xml::firstElementChild(xml::findChild(xml::rootElement(put.get()), wsns::kSoap, "Body"));
    std::vector<std::string> values;
    for (xmlNode* child = xml::firstElementChild(fanElement); child != nullptr; child = xml::nextElementSibling(child)) {
        values.push_back(xml::nodeText(child).value_or(""));
    }
    EXPECT_EQ(values, (std::vector<std::string>{"4", "5"}));
}

TEST_F(InstanceOperations, GetPropertyReadsOneElementAsAString)
{
    const std::string stored = "<p:CIM_Fan xmlns:p='" + kFanUri + "'><p:Speed>90</p:Speed></p:CIM_Fan>";
    NativeClient& client = connect({okReply(stored), okReply(stored)});
    auto path = fan();
    // Starts from a value other than 0 to prove that getProperty resets the status on success.
    CMPIStatus status{5, std::nullopt};
    CMPIData found = client.ft->getProperty(&client, path.get(), "Speed", &status);
    EXPECT_EQ(status.rc, 0);
    EXPECT_EQ(found.type, CMPI_string);
    EXPECT_STREQ(text(found), "90");
    CMPIPtr<CMPIString> owned(found.value.string);

    // A missing property is no error: the rc is 0 and the type is still string. Callers have to
    // test the string pointer for null before they use it.
    CMPIData missing = client.ft->getProperty(&client, path.get(), "Nothing", &status);
    EXPECT_EQ(status.rc, 0);
    EXPECT_EQ(missing.type, CMPI_string);
    EXPECT_EQ(missing.value.string, nullptr);
}

// ReturnValue becomes the result as text, and the other child of the output element, Job, becomes
// an output argument. The second reply has a root element without the output suffix, so it is not
// taken for an answer of the method and gives rc 1 with a null value.
TEST_F(InstanceOperations, InvokeReadsTheReturnValueAndOutputFromEitherSuffix)
{
    const std::string output = "<p:Reset_OUTPUT xmlns:p='" + kFanUri +
                               "'><p:Job>j1</p:Job><p:ReturnValue>4096</p:ReturnValue></p:Reset_OUTPUT>";
    NativeClient& client = connect({okReply(output), okReply("<p:Other xmlns:p='urn:x'/>")});
    auto path = fan();
    CMPIArgs in;
    CMPIPtr<CMPIObjectPath> target = makePath(nullptr, kFanUri, {{"DeviceID", "FAN1"}});
    CMPIValue value;
    value.ref = target.get();
    in.addArg("Target", &value, CMPI_ref);
    CMPIArgs out;
    CMPIStatus status;
    CMPIData result = client.ft->invokeMethod(&client, path.get(), "Reset", &in, &out, &status);
    CMPIPtr<CMPIString> owned(result.value.string);
    EXPECT_EQ(status.rc, 0);
    EXPECT_STREQ(text(result), "4096");
    EXPECT_STREQ(text(out.getArg("Job")), "j1");

    xml::DocPtr sent = request(*transport_, 0);
    EXPECT_EQ(headerText(sent.get(), wsns::kAddressing, "Action"), kFanUri + "/Reset");
    const xmlNode* input = xml::firstElementChild(xml::findChild(xml::rootElement(sent.get()), wsns::kSoap, "Body"));
    ASSERT_TRUE(xml::isElement(input, kFanUri.c_str(), "Reset_INPUT"));
    const xmlNode* targetElement = xml::findChild(input, kFanUri.c_str(), "Target");
    // An argument of type reference is sent as an endpoint reference inside the element named
    // after it, not as text.
    EXPECT_TRUE(xml::findChild(targetElement, wsns::kAddressing, "EndpointReference") != nullptr);

    // Both argument lists may be null, for a method without input or for a caller that does not
    // want the output.
    CMPIData none = client.ft->invokeMethod(&client, path.get(), "Reset", nullptr, nullptr, &status);
    EXPECT_EQ(none.type, CMPI_null);
    EXPECT_EQ(status.rc, 1);
    EXPECT_EQ(status.msg.value_or(""), "Unknown Error");
}

// A method given as a URI is used as the action unchanged, where a plain name such as "Reset" is
// put behind the class URI and a slash. With no arguments the Body stays empty.
TEST_F(InstanceOperations, InvokeByActionUriSendsToThatAction)
{
    NativeClient& client = connect({okReply("<p:Go_OUTPUT xmlns:p='urn:x'><p:ReturnValue>0</p:ReturnValue></p:Go_OUTPUT>")});
    auto path = fan();
    CMPIStatus status;
    CMPIData result = client.ft->invokeMethod(&client, path.get(), "urn:vendor/Go", nullptr, nullptr, &status);
    CMPIPtr<CMPIString> owned(result.value.string);
    EXPECT_STREQ(text(result), "0");
    xml::DocPtr sent = request(*transport_, 0);
    EXPECT_EQ(headerText(sent.get(), wsns::kAddressing, "Action"), "urn:vendor/Go");
    EXPECT_EQ(xml::firstElementChild(xml::findChild(xml::rootElement(sent.get()), wsns::kSoap, "Body")), nullptr);
}

// A name that is not an XML name would break the request or add elements of
// its own: refused before anything is sent. Values are text and stay escaped.
TEST_F(InstanceOperations, InvokeRefusesNamesThatAreNotXmlNames)
{
    struct Row {
        const char* name;
        const char* method;
        const char* argument;
        bool refused;
    };
    // The colon makes the difference between two rows: "x:y" is refused as an argument, since it
    // would name a prefix that the request may not declare, while a method with a colon and a
    // slash passes as an action URI.
    const Row rows[] = {
        {.name = "empty argument", .method = "Reset", .argument = "", .refused = true},
        {.name = "markup in an argument", .method = "Reset", .argument = "pass<word>", .refused = true},
        {.name = "element smuggled in", .method = "Reset", .argument = "a/><p:Admin>1</p:Admin><b", .refused = true},
        {.name = "prefixed argument", .method = "Reset", .argument = "x:y", .refused = true},
        {.name = "markup in the method", .method = "Re<set", .argument = "Value", .refused = true},
        {.name = "blank in the method", .method = "Re set", .argument = "Value", .refused = true},
        {.name = "plain names", .method = "Reset", .argument = "Value_2", .refused = false},
        {.name = "non-ASCII letter", .method = "Reset", .argument = "\xC3\xA9", .refused = false},
        {.name = "action URI", .method = "urn:vendor/Go", .argument = "Value", .refused = false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The same reply serves all rows. The action URI row calls "Go" and still succeeds with
        // Reset_OUTPUT, so the name before the suffix is not compared with the method.
        NativeClient& client = connect({okReply("<p:Reset_OUTPUT xmlns:p='" + kFanUri +
                                                "'><p:ReturnValue>0</p:ReturnValue></p:Reset_OUTPUT>")});
        auto path = fan();
        CMPIArgs in;
        // The text looks like markup on purpose. It is a value and not a name, so it must not
        // cause a refusal.
        CMPIPtr<CMPIString> value(CMNewString("<v>&amp;").release());
        CMPIValue held;
        held.string = value.get();
        in.addArg(row.argument, &held, CMPI_string);
        CMPIStatus status;
        CMPIData result = client.ft->invokeMethod(&client, path.get(), row.method, &in, nullptr, &status);
        CMPIPtr<CMPIString> owned(result.value.string);
        EXPECT_EQ(status.rc, row.refused ? CMPI_RC_ERR_INVALID_PARAMETER : CMPI_RC_OK);
        // An rc alone would not show that the check comes first; the empty request list does.
        EXPECT_EQ(transport_->requests.size(), row.refused ? 0u : 1u);
    }
}

// An interop namespace that was not set is reported as null and not as an empty string, so callers
// have to check for it.
TEST_F(InstanceOperations, AccessorsReadTheClientRecord)
{
    NativeClient& client = connect({});
    client.implementationNamespace = "root/cimv2";
    EXPECT_STREQ(client.ft->getHostName(&client), "127.0.0.1");
    EXPECT_EQ(client.ft->getPort(&client), 664);
    EXPECT_STREQ(client.ft->getNamespace(&client), "root/cimv2");
    EXPECT_EQ(client.ft->getInteropNamespace(&client), nullptr);
    client.ft->setTimeout(&client, 9);
    EXPECT_EQ(client.ft->getTimeout(&client), 9);
    // setTimeout has to reach the transport layer's record too, not just the value that getTimeout
    // gives back.
    EXPECT_EQ(client.wsman->timeout, 9);
    // The flag is kept as a truth value, so 5 reads back as true.
    client.ft->setConnectionFlag(&client, 5);
    EXPECT_TRUE(client.connectionFlag);
}

}  // namespace
}  // namespace pelk
