// Envelopes of typical requests against golden files, compared in canonical
// form; the selectors, namespace and arguments come from CIM values.
#include "XmlTestSupport.h"

#include "wsman/cmpi/CMPIString.h"
#include "wsman/soap/RequestBuilder.h"
#include "wsman/soap/WsManAddressing.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/WsManReplyReader.h"

#include <gtest/gtest.h>

#include <regex>

namespace pelk {
namespace {

using test::canonicalRequest;
using test::canonicalXml;
using test::readGolden;

// Ends in a slash, so a class name is appended directly; wsns::kDmtfSchemaBase, used in
// ClassResourceUris, needs the slash added.
const std::string kDmtf = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/";

// A failed ASSERT leaves this helper but not the calling test, which is marked as failed and runs
// on with the key missing.
void addStringKey(CMPIObjectPath& path, const char* name, const char* text)
{
    CMPIValue value;
    value.chars = text;
    ASSERT_EQ(path.addKey(name, &value, CMPI_chars).rc, CMPI_RC_OK);
}

// className may be a full URI, as the callers here pass, while the CreationClassName key holds the
// bare name in either case.
CMPIPtr<CMPIObjectPath> computerSystemPath(const std::string& className)
{
    auto path = CMNewObjectPath("root/cimv2", className.c_str());
    addStringKey(*path, "CreationClassName", "CIM_ComputerSystem");
    addStringKey(*path, "Name", "Host");
    return path;
}

// Takes the path from a bare class name to an envelope: classResourceUri builds the URI,
// setNamespaceOption moves the namespace into the options, and the builder joins them with the
// flags and the batch size.
TEST(EnvelopeGolden, EnumerateProcessorsWithEprsOptimised)
{
    WsManClient client = test::makeClient();
    auto classPath = CMNewObjectPath("root/cimv2", "CIM_Processor");
    std::string uri;
    ASSERT_EQ(classResourceUri(*classPath, uri, nullptr), 0);
    RequestOptions options;
    setNamespaceOption(*classPath, options);
    // The flags are bits and are combined with OR, asking for objects with their references and
    // for an optimised enumeration in one request.
    options.flags = kFlagEnumerateObjectAndEpr | kFlagOptimizeEnumeration;
    options.maxElements = 250;
    xml::DocPtr request = buildEnumerateRequest(client, uri, options);
    ASSERT_TRUE(request);
    // The MessageID is new for each request, so the request goes through canonicalRequest while
    // the golden file needs canonicalXml alone.
    EXPECT_EQ(canonicalRequest(request.get()), canonicalXml(readGolden("enumerate_processor.xml")));
}

// One selector holds a whole object path and the other a plain text, so both forms of key
// conversion appear in one SelectorSet.
TEST(EnvelopeGolden, GetWithAnEndpointReferenceSelector)
{
    WsManClient client = test::makeClient();
    auto system = computerSystemPath(kDmtf + "CIM_ComputerSystem");
    // The nested path gives up its namespace, so that root/cimv2 comes from the outer path alone.
    system->setNameSpace(nullptr);
    auto path = CMNewObjectPath("root/cimv2", (kDmtf + "CIM_SystemDevice").c_str());
    CMPIValue reference;
    // A plain pointer to the path that system owns; system stays in scope until the request is
    // built.
    reference.ref = system.get();
    path->addKey("GroupComponent", &reference, CMPI_ref);
    addStringKey(*path, "DeviceID", "CPU 0");
    RequestOptions options;
    setNamespaceOption(*path, options);
    keysToSelectors(*path, options);
    // The class name was given as a full URI, so it serves as the resource URI without a call to
    // classResourceUri.
    xml::DocPtr request = buildGetRequest(client, *path->getClassName(), options);
    ASSERT_TRUE(request);
    EXPECT_EQ(canonicalRequest(request.get()), canonicalXml(readGolden("get_system_device.xml")));
}

// The keys of the path become selectors and the arguments become properties of the body, two
// separate conversions that both write into the same options.
TEST(EnvelopeGolden, InvokeRequestStateChangeWithOneArgument)
{
    WsManClient client = test::makeClient();
    auto path = computerSystemPath(kDmtf + "CIM_ComputerSystem");
    auto args = CMNewArgs();
    CMPIValue state;
    // The member that is set has to match the CMPI_uint16 passed to addArg, because the type tells
    // which member is read.
    state.uint16 = 2;
    args->addArg("RequestedState", &state, CMPI_uint16);
    RequestOptions options;
    setNamespaceOption(*path, options);
    keysToSelectors(*path, options);
    argsToRequestProperties(*args, options);
    const std::string uri = *path->getClassName();
    // The action is the resource URI with the method name after a slash, and the last argument
    // names the element that wraps the arguments.
    xml::DocPtr request =
        buildCustomActionRequest(client, uri, options, uri + "/RequestStateChange", "RequestStateChange_INPUT");
    ASSERT_TRUE(request);
    EXPECT_EQ(canonicalRequest(request.get()), canonicalXml(readGolden("invoke_request_state_change.xml")));
}

// Here the options are filled in by hand, without an object path, so the golden file depends on
// these values alone.
TEST(EnvelopeGolden, SubscribePushWithAFilter)
{
    WsManClient client = test::makeClient();
    RequestOptions options;
    options.cimNamespace = "root/interop";
    options.deliveryMode = 0;
    options.deliveryUri = "http://127.0.0.1:8080/eventsink";
    options.heartbeatInterval = 30;
    options.expires = 3600;
    options.sendBookmarks = true;
    options.filter = RequestFilter{wsns::kWqlDialect, "select * from CIM_AlertIndication", std::nullopt};
    xml::DocPtr request = buildSubscribeRequest(client, wsns::kAllClassesUri, options);
    ASSERT_TRUE(request);
    EXPECT_EQ(canonicalRequest(request.get()), canonicalXml(readGolden("subscribe_push.xml")));
}

// Two requests built from the same client and options must differ in their identifier.
TEST(EnvelopeGolden, EveryRequestCarriesAFreshUuidMessageId)
{
    WsManClient client = test::makeClient();
    RequestOptions options;
    // Returns the text by value, so it outlives the request. A missing header gives an empty
    // string, which the pattern then rejects.
    auto idOf = [&] {
        xml::DocPtr request = buildGetRequest(client, kDmtf + "CIM_Fan", options);
        return xml::nodeText(xml::findSelfOrDescendant(xml::rootElement(request.get()), wsns::kAddressing,
                                                        "MessageID"))
            .value_or("");
    };
    const std::string first = idOf();
    // The form of a random UUID, version 4: the third group starts with 4 and the fourth with 8,
    // 9, a or b. Upper-case digits do not match.
    const std::regex form("uuid:[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    EXPECT_TRUE(std::regex_match(first, form)) << first;
    EXPECT_NE(first, idOf());
}

// Checks that a path made by eprToObjectPath keeps the peer's text and that objectPathToEpr
// returns this text instead of building a new reference from the class name and keys.
TEST(EnvelopeGolden, PathReadFromTheWireIsSentBackAsItCame)
{
    // A peer's endpoint reference with its own prefixes and an extra element.
    const std::string reply =
        "<a:EndpointReference xmlns:a='http://schemas.xmlsoap.org/ws/2004/08/addressing'"
        " xmlns:w='http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd'>"
        "<a:Address>http://host/wsman</a:Address><a:ReferenceParameters>"
        "<w:ResourceURI>" + kDmtf + "CIM_Fan</w:ResourceURI><w:SelectorSet>"
        "<w:Selector Name='DeviceID'>Fan 1</w:Selector></w:SelectorSet>"
        "</a:ReferenceParameters><Vendor xmlns='urn:x'>kept</Vendor></a:EndpointReference>";
    xml::DocPtr doc = xml::parseDocument(reply);
    auto path = eprToObjectPath(xml::rootElement(doc.get()));
    ASSERT_TRUE(path);
    addStringKey(*path, "DeviceID", "changed since");  // the text wins over the keys
    auto epr = objectPathToEpr(*path);
    ASSERT_TRUE(epr);
    const std::string canonical = canonicalXml(*epr);
    // The peer's own prefix and address must survive.
    EXPECT_NE(canonical.find("<a:Address xmlns:a=\"http://schemas.xmlsoap.org/ws/2004/08/addressing\">http://host/wsman"),
              std::string::npos);
    // The selector still has the value that was read, although the key was set to another text
    // after reading.
    EXPECT_NE(canonical.find(">Fan 1<"), std::string::npos);
    // An element that has no counterpart in an object path is kept too.
    EXPECT_NE(canonical.find("<Vendor xmlns=\"urn:x\">kept</Vendor>"), std::string::npos);
    EXPECT_EQ(canonical.find("changed since"), std::string::npos);
}

// Checks the choice of schema base by class name, the wildcard for a path without a class, and the
// length limit with its error.
TEST(EnvelopeGolden, ClassResourceUris)
{
    struct Row {
        const char* name;
        std::optional<std::string> className;
        int result;
        std::string uri;
    };
    const std::string dmtf = wsns::kDmtfSchemaBase;
    // Sized so that base, slash and name together are exactly kMaxClassResourceUri characters
    // long: the limit itself passes, and the extra "B" in the last row goes one over it.
    const std::string longName(kMaxClassResourceUri - dmtf.size() - 1, 'A');
    // The comparison of the vendor prefix is case-sensitive: Qel_PowerScheduler gets the vendor
    // base, while qel_X falls back to the DMTF base.
    const Row rows[] = {
        {.name = "DMTF class", .className = "CIM_Fan", .result = 0, .uri = dmtf + "/CIM_Fan"},
        {.name = "vendor class",
         .className = "Qel_PowerScheduler",
         .result = 0,
         .uri = std::string(wsns::kVendorSchemaBase) + "/Qel_PowerScheduler"},
        {.name = "other case is DMTF", .className = "qel_X", .result = 0, .uri = dmtf + "/qel_X"},
        {.name = "no class", .className = std::nullopt, .result = 0, .uri = dmtf + "/*"},
        {.name = "151 characters pass", .className = longName, .result = 0, .uri = dmtf + "/" + longName},
        {.name = "152 characters fail", .className = longName + "B", .result = -1, .uri = ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A null pointer, not an empty string, stands for a path without a class.
        auto path = CMNewObjectPath(nullptr, row.className ? row.className->c_str() : nullptr);
        std::string uri;
        CMPIStatus rc;
        EXPECT_EQ(classResourceUri(*path, uri, &rc), row.result);
        // In the failing row this also checks that no partial URI is left behind.
        EXPECT_EQ(uri, row.uri);
        // The status is looked at in the failing row alone; for the others the return value and
        // the URI decide.
        if (row.result != 0) {
            EXPECT_EQ(rc.rc, CMPI_RC_ERR_FAILED);
            EXPECT_EQ(rc.msg, "Error: Classname exceeded max length");
        }
    }
}

// Tells three cases apart: a namespace that is already among the keys, an empty namespace, and
// none at all.
TEST(EnvelopeGolden, NamespaceSelector)
{
    auto withKey = CMNewObjectPath("root/cimv2", "CIM_Fan");
    addStringKey(*withKey, "__cimnamespace", "root/interop");
    auto empty = CMNewObjectPath("", "CIM_Fan");
    auto none = CMNewObjectPath(nullptr, "CIM_Fan");
    RequestOptions a, b, c;
    setNamespaceOption(*withKey, a);
    setNamespaceOption(*empty, b);
    setNamespaceOption(*none, c);
    EXPECT_FALSE(a.cimNamespace);  // travels as a key instead
    // Empty is not the same as absent: the option is set, and the request below must still carry a
    // selector for it.
    EXPECT_EQ(b.cimNamespace, "");
    EXPECT_FALSE(c.cimNamespace);

    WsManClient client = test::makeClient();
    // Built from b, the options with the empty namespace. They hold no keys, so the first selector
    // can come from the namespace alone.
    xml::DocPtr request = buildGetRequest(client, "urn:x", b);
    xmlNode* set = xml::findSelfOrDescendant(xml::rootElement(request.get()), wsns::kWsman, "SelectorSet");
    // Fatal, because the next line reads the children of the set.
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(xml::attribute(xml::firstElementChild(set), "Name"), "__cimnamespace");
}

// Covers the optional parts of the Subscribe body by searching its text, first with almost nothing
// set, then with rarer options, then with different expiry texts.
TEST(EnvelopeGolden, SubscribeVariants)
{
    WsManClient client = test::makeClient();
    // Serializes the body alone, so a match in the headers cannot satisfy or spoil the searches
    // below.
    auto bodyOf = [&](const RequestOptions& options) {
        xml::DocPtr request = buildSubscribeRequest(client, wsns::kAllClassesUri, options);
        return xml::serializeNode(requestBody(request.get()), false);
    };
    // With bookmarks alone switched on, the other optional elements must be missing altogether,
    // not present and empty.
    RequestOptions bare;
    bare.sendBookmarks = true;
    const std::string plain = bodyOf(bare);
    EXPECT_EQ(plain.find("Heartbeats"), std::string::npos);
    EXPECT_EQ(plain.find("Expires"), std::string::npos);
    EXPECT_EQ(plain.find("Filter"), std::string::npos);
    EXPECT_NE(plain.find("SendBookmarks"), std::string::npos);

    RequestOptions args;
    // For this mode number the Mode attribute is expected to be present but empty.
    args.deliveryMode = 7;
    args.connectionRetries = 3;
    args.endTo = "http://127.0.0.1:9/end";
    args.locale = "en-US";
    const std::string full = bodyOf(args);
    EXPECT_NE(full.find("Mode=\"\""), std::string::npos);
    EXPECT_NE(full.find("<wsman:ConnectionRetry Total=\"Count\">3</wsman:ConnectionRetry>"), std::string::npos);
    EXPECT_NE(full.find("<wse:EndTo><wsa:Address>http://127.0.0.1:9/end</wsa:Address></wse:EndTo>"),
              std::string::npos);
    EXPECT_NE(full.find("xml:lang=\"en-US\""), std::string::npos);
    // sendBookmarks was not touched in args, so this also pins its default to off.
    EXPECT_EQ(full.find("SendBookmarks"), std::string::npos);

    // Seconds as the subscribe commands take them become a duration; 0 asks for no expiry.
    for (const auto& [given, expected] : {std::pair<std::string, std::string>{"600", "PT600.000000S"},
                                          {"PT1H", "PT1H"}, {"0", ""}}) {
        // New options on each pass, so the expiry of the previous row cannot carry over.
        RequestOptions timed;
        timed.expiresText = given;
        const std::string body = bodyOf(timed);
        // Each check compares two truth values. For "600" the converted element must be found; for
        // "0" the expected text is empty, so neither this element nor the word Expires may occur.
        EXPECT_EQ(body.find("<wse:Expires>" + expected + "</wse:Expires>") != std::string::npos, !expected.empty())
            << given;
        EXPECT_EQ(body.find("Expires") == std::string::npos, expected.empty()) << given;
    }
}

// Renew reads expiresText by the same rule as Subscribe: seconds are converted and a duration is
// kept.
TEST(EnvelopeGolden, RenewCarriesTheCallersExpiry)
{
    WsManClient client = test::makeClient();
    struct Row {
        const char* name;
        std::optional<std::string> expiry;
        const char* expected;
    };
    const Row rows[] = {
        {.name = "seconds", .expiry = "600", .expected = "<wse:Expires>PT600.000000S</wse:Expires>"},
        {.name = "duration", .expiry = "PT1H", .expected = "<wse:Expires>PT1H</wse:Expires>"},
        {.name = "none", .expiry = std::nullopt, .expected = "<wse:Renew/>"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RequestOptions options;
        options.expiresText = row.expiry;
        xml::DocPtr request = buildRenewRequest(client, "urn:sub", options);
        // The search text "<wse:Renew/>" of the last row matches just when Renew has no children,
        // so it also proves that no Expires was added.
        EXPECT_NE(xml::serializeNode(requestBody(request.get()), false).find(row.expected), std::string::npos);
    }
}

// The context from the peer must come back unchanged in both requests. Whole bodies are compared
// as text, which fixes the order of the elements and rules out added whitespace.
TEST(EnvelopeGolden, PullAndReleaseCarryTheContext)
{
    WsManClient client = test::makeClient();
    RequestOptions options;
    options.maxElements = 250;
    xml::DocPtr pull = buildPullRequest(client, "urn:x", options, "ctx-1");
    // The expected text has no namespace declarations, because the prefixes are bound above the
    // Body. MaxElements comes from the options and follows the context.
    EXPECT_EQ(xml::serializeNode(requestBody(pull.get()), false),
              "<s:Body><wsen:Pull><wsen:EnumerationContext>ctx-1</wsen:EnumerationContext>"
              "<wsen:MaxElements>250</wsen:MaxElements></wsen:Pull></s:Body>");
    // Default options: a release has no batch size to send.
    xml::DocPtr release = buildReleaseRequest(client, "urn:x", RequestOptions(), "ctx-1");
    EXPECT_EQ(xml::serializeNode(requestBody(release.get()), false),
              "<s:Body><wsen:Release><wsen:EnumerationContext>ctx-1</wsen:EnumerationContext></wsen:Release>"
              "</s:Body>");
    // Identify takes neither client nor options and has an empty header. With no MessageID to
    // vary, canonicalXml is enough on both sides.
    xml::DocPtr identify = buildIdentifyRequest();
    EXPECT_EQ(canonicalXml(xml::serialize(identify.get(), false)),
              canonicalXml("<s:Envelope xmlns:s='http://www.w3.org/2003/05/soap-envelope'><s:Header/><s:Body>"
                           "<wsmid:Identify xmlns:wsmid='http://schemas.dmtf.org/wbem/wsman/identity/1/"
                           "wsmanidentity.xsd'/></s:Body></s:Envelope>"));
}

}  // namespace
}  // namespace pelk
