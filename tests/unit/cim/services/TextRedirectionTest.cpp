// Text redirection over the desktop fixture: the record of the access point,
// the protocol and port lookups with their caches, and turning it on and off
// through the service in the right order.
#include "cim/services/TextRedirection.h"

#include "PowerTestSupport.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;
using testing::InMemoryClient;
using testing::FixtureInstance;

// Exercises text redirection through a context built around the first access point. Lookups walk
// from that access point over its bindings to the protocol and TCP endpoints and keep what they
// find in the context, so a test can clear the request log and see whether a second lookup asks
// again. Switching on and off is judged by the order of the state change requests in the same log.
// Other tests rewire or remove fixture rows before building the client, to reach the less usual
// bindings and refusals.
TextRedirectionHolder firstTextRedirectionContext(IClient* client)
{
    auto cursor = getTextRedirectionService(client);
    return makeTextRedirectionContext(getTextRedirectionSAP(cursor));
}

// Keeps the order in which the requests were sent, which is what the tests compare. Reads and
// enumerations in the log are skipped.
std::vector<std::string> textRedirectionMethodCalls(const InMemoryClient& client)
{
    std::vector<std::string> calls;
    for (const auto& request : client.requests()) {
        if (request.operation == "RequestStateChange") {
            calls.push_back(request.className);
        }
    }
    return calls;
}

TEST(TextRedirectionTest, RecordProtocolAndPortOfTheBoundEndpoint)
{
    // The console is bound to the SSH endpoint, which is bound to its TCP port.
    auto client = clientOf(desktopRoot());
    auto context = firstTextRedirectionContext(client.get());
    const TextRedirectionInfo info = readEndpointProtocol(*context);
    EXPECT_EQ(info.Name, "TextRedirection0");
    EXPECT_EQ(info.EnabledStateText, "Disabled");
    EXPECT_EQ(info.ProtocolType, "SSH");
    EXPECT_FALSE(info.PortNumber.has_value()) << "the SSH endpoint itself has no port";

    EXPECT_EQ(getProtocolIFType(*context), "SSH");
    EXPECT_EQ(getTCPProtocolEndpoint(*context), 2222U);
    // Emptying the log makes the count below cover only the repeated lookups.
    client->clearRequests();
    EXPECT_EQ(getProtocolIFType(*context), "SSH");
    EXPECT_EQ(getTCPProtocolEndpoint(*context), 2222U);
    EXPECT_EQ(client->countOf("Associators"), 0U) << "the endpoints found are kept in the context";

    // The copy has endpoint objects of its own, as the differing pointers show. A null context
    // gives an empty holder, not a null one.
    const auto copy = getTextRedirectionObjects(context);
    EXPECT_TRUE(copy->sap && copy->tcpEndpoint && copy->protocolEndpoint);
    EXPECT_NE(copy->tcpEndpoint.get(), context->tcpEndpoint.get());
    const auto empty = getTextRedirectionObjects(nullptr);
    EXPECT_FALSE(empty->sap || empty->tcpEndpoint || empty->protocolEndpoint || empty->sharedCredential);
}

TEST(TextRedirectionTest, ATcpEndpointNamesItsProtocolInItsDescription)
{
    // An access point bound straight to a TCP endpoint (type 4111): the
    // description says the protocol, or the SSH endpoint bound to it does.
    Json::Value root = desktopRoot();
    for (Json::Value& link : rows(root, "CIM_BindsTo")) {
        if (link["Dependent"]["class"] == "CIM_TextRedirectionSAP" &&
            link["Antecedent"]["class"] == "CIM_SSHProtocolEndpoint") {
            // The class and both keys change together, because a reference names its target by all
            // of them. A link changed only in part would point at no row.
            link["Antecedent"]["class"] = "CIM_TCPProtocolEndpoint";
            link["Antecedent"]["keys"]["CreationClassName"] = "CIM_TCPProtocolEndpoint";
            link["Antecedent"]["keys"]["Name"] = "TCP-TextRedirection0";
        }
    }
    // The property is declared on the class as well as set on the row below.
    root["classes"]["CIM_TCPProtocolEndpoint"]["properties"]["OtherTypeDescription"] = "string";
    for (Json::Value& tcp : rows(root, "CIM_TCPProtocolEndpoint")) {
        if (tcp["Name"] == "TCP-TextRedirection0") {
            tcp["OtherTypeDescription"] = "SSH";
        }
    }
    auto client = clientOf(root);
    auto context = firstTextRedirectionContext(client.get());
    const TextRedirectionInfo info = readEndpointProtocol(*context);
    EXPECT_EQ(info.ProtocolType, "SSH");
    // The description is reported as the protocol type and is not repeated under its own name in
    // the record.
    EXPECT_FALSE(info.OtherTypeDescription.has_value());
    EXPECT_EQ(info.PortNumber, 16994U) << "read on the endpoint the walk found";
    EXPECT_EQ(getProtocolIFType(*context), "SSH");
    EXPECT_EQ(getProtocolDescription(*context), "SSH");
    // The description already answered the question, so no SSH endpoint was looked up and kept.
    EXPECT_FALSE(context->sshEndpoint);
}

TEST(TextRedirectionTest, AnAccessPointWithoutEndpointStillHasARecord)
{
    Json::Value root = desktopRoot();
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& link : rows(root, "CIM_BindsTo")) {
        // Only the links of the access point go; the endpoints and the links among them stay in
        // the fixture.
        if (link["Dependent"]["class"] != "CIM_TextRedirectionSAP") {
            kept.append(link);
        }
    }
    rows(root, "CIM_BindsTo") = kept;
    auto client = clientOf(root);
    auto context = firstTextRedirectionContext(client.get());
    const TextRedirectionInfo info = readEndpointProtocol(*context);
    EXPECT_EQ(info.Name, "TextRedirection0");
    EXPECT_FALSE(info.PortNumber || info.ProtocolType || info.OtherTypeDescription);
    // A missing port is an absent value, while a missing protocol is an error, so callers have to
    // handle the two differently.
    EXPECT_FALSE(getTCPProtocolEndpoint(*context).has_value());
    EXPECT_THROW(getProtocolIFType(*context), EFunctionNotSupported);
    // The access point must still be counted in the full listing; having no endpoint neither drops
    // it nor fails the list.
    const auto all = collectTextRedirectionInfo(client.get());
    ASSERT_TRUE(all.has_value());
    EXPECT_EQ(all->size(), 1U);
}

TEST(TextRedirectionTest, FailedListingIsAbsentNotEmpty)
{
    // A refused enumeration must not read as "no access points".
    auto refusing = clientOf(desktopRoot());
    refusing->addFault("CIM_TextRedirectionSAP", "Enumerate");
    EXPECT_FALSE(collectTextRedirectionInfo(refusing.get()).has_value());

    auto root = desktopRoot();
    // An empty array keeps the class known but without instances, so the enumeration succeeds with
    // no rows. The result is then a present, empty list.
    rows(root, "CIM_TextRedirectionSAP") = Json::arrayValue;
    auto none = clientOf(root);
    const auto empty = collectTextRedirectionInfo(none.get());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->empty());
}

TEST(TextRedirectionTest, ServiceFirstOnTheWayUpAccessPointFirstOnTheWayDown)
{
    auto client = clientOf(desktopRoot());
    client->setJobBehaviour(1, 7);
    auto context = firstTextRedirectionContext(client.get());
    activateTextRedirection(*context);
    EXPECT_EQ(textRedirectionMethodCalls(*client), (std::vector<std::string>{"CIM_TextRedirectionService", "CIM_TextRedirectionSAP"}));
    // Drops the requests of the activation, so the next comparison sees the disabling alone.
    client->clearRequests();
    disableTextRedirection(*context);
    EXPECT_EQ(textRedirectionMethodCalls(*client), (std::vector<std::string>{"CIM_TextRedirectionSAP", "CIM_TextRedirectionService"}));
    // The disable goes to the service the activate enabled: nothing is listed
    // or read before it that could fail and leave the redirection on.
    EXPECT_EQ(client->countOf("Enumerate") + client->countOf("Associators") + client->countOf("References"), 0U);

    // The access point refuses: named in the error, the service stays enabled.
    client->onMethod("CIM_TextRedirectionSAP", "RequestStateChange",
                     [](FixtureInstance&, const CCIMArgument&, CCIMArgument*) { return testing::uint32Answer(2); });
    // A try block rather than EXPECT_THROW, because the error's fields are checked too. An
    // exception of another type would leave the test and fail it.
    try {
        activateTextRedirection(*context);
        ADD_FAILURE() << "activation succeeded";
    } catch (const EFunctionReturnedWithFailure& error) {
        // The class in the name tells which of the two steps failed; 2 is the value the replaced
        // method answered.
        EXPECT_EQ(error.functionName(), "CIM_TextRedirectionSAP::activate");
        EXPECT_EQ(error.returnValue(), 2);
    }
}

TEST(TextRedirectionTest, AServiceThatCannotTakeTheStateIsNotAsked)
{
    Json::Value root = desktopRoot();
    for (Json::Value& caps : rows(root, "CIM_EnabledLogicalElementCapabilities")) {
        if (caps["InstanceID"] == "DASHSIM:TextRedirectionServiceCapabilities") {
            // The list is replaced, not extended, so 3 is the only state left and the one
            // activation needs is missing.
            caps["RequestedStatesSupported"] = Json::Value(Json::arrayValue);
            caps["RequestedStatesSupported"].append(3);
        }
    }
    auto client = clientOf(root);
    auto context = firstTextRedirectionContext(client.get());
    try {
        activateTextRedirection(*context);
        ADD_FAILURE() << "activation succeeded";
    } catch (const EFunctionNotSupported& error) {
        // The name is the bare operation here, without a class, since no step was carried out that
        // could have failed.
        EXPECT_EQ(error.functionName(), "activate");
    }
    // The capabilities are checked before the first request, so a refusal leaves neither the
    // service nor the access point changed.
    EXPECT_TRUE(textRedirectionMethodCalls(*client).empty());
}

}  // namespace
}  // namespace pelk
