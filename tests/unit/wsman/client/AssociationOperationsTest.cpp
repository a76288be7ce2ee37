// Associations against scripted replies: the association filter, and the
// answers computed on the client when a system refuses that filter.
#include "ClientTestSupport.h"

#include "../LiveObjectsTest.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/soap/WsManNamespaces.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using namespace test;

// Runs association calls of the operation table against a fixed list of replies and checks both
// the results and the requests recorded by the transport. One test reads the filter that is sent.
// The others begin with a fault that refuses it, followed by the replies for the enumerations and
// Gets from which the client works out the answer itself. Replies are consumed in the order they
// are listed, so each script also fixes the order in which the client may ask.
const std::string kSystemUri = std::string(kCimBase) + "CIM_ComputerSystem";

// Builds a reference property by cutting the outer tags off the text of eprXml and putting
// property tags in their place. For the name PartComponent the result is p:PartComponent holding
// wsa:Address and wsa:ReferenceParameters directly.
std::string referenceElement(const std::string& name, const std::string& className, const std::string& key,
                             const std::string& value)
{
    const std::string epr = eprXml(className, {{key, value}});
    // The property holds the EPR's children, as systems write references.
    const size_t open = epr.find('>') + 1;
    // Must match the closing tag eprXml writes, character for character, or the cut lands in the
    // wrong place.
    const size_t close = epr.rfind("</wsa:EndpointReference>");
    return "<p:" + name + ">" + epr.substr(open, close - open) + "</p:" + name + ">";
}

// One association instance that links a system to a fan, followed by its own EPR. Without an id
// the InstanceID is built from the two ends, such as S1:A. A different id makes a second
// association between the same two ends.
std::string systemDeviceItem(const std::string& system, const std::string& fan, const std::string& id = "")
{
    const std::string uri = std::string(kCimBase) + "CIM_SystemDevice";
    return "<wsman:Item><p:CIM_SystemDevice xmlns:p='" + uri + "'>" +
           referenceElement("GroupComponent", "CIM_ComputerSystem", "Name", system) +
           referenceElement("PartComponent", "CIM_Fan", "DeviceID", fan) + "</p:CIM_SystemDevice>" +
           eprXml("CIM_SystemDevice", {{"InstanceID", id.empty() ? system + ":" + fan : id}}) + "</wsman:Item>";
}

class Associations : public LiveObjectsTest {
protected:
    // Replaces the client of an earlier call, so a test can connect once for each row. transport_
    // points into the client and is valid only until the next connect.
    NativeClient& connect(std::vector<ScriptedReply> replies)
    {
        client_ = scriptedClient(std::move(replies), &transport_);
        return *client_;
    }
    // The source of every call here. Its key S1 decides which scripted association instances
    // belong to the answer.
    CMPIPtr<CMPIObjectPath> system() { return makePath("root/cimv2", kSystemUri, {{"Name", "S1"}}); }

    NativeClientPtr client_;
    ScriptedTransport* transport_ = nullptr;
};

// The role argument is null and must leave no element behind, so the holder has four parts and
// none for the role. The request goes to the all-classes URI with the namespace as a selector, and
// the source's own class URI appears only inside the Object element.
TEST_F(Associations, TheFilterNamesTheSourceAndTheGivenConstraintsInOrder)
{
    NativeClient& client =
        connect({okReply(enumerateResponse(itemXml("CIM_Fan", {{"DeviceID", "A"}}, {{"DeviceID", "A"}}), "", true))});
    auto source = system();
    CMPIStatus status;
    auto result = client.ft->associators(&client, source.get(), "CIM_SystemDevice", "CIM_Fan", nullptr,
                                         "PartComponent", 0, nullptr, &status);
    ASSERT_TRUE(result);
    EXPECT_EQ(propertyTexts(*result, "DeviceID"), std::vector<std::string>{"A"});

    xml::DocPtr sent = request(*transport_, 0);
    EXPECT_EQ(headerText(sent.get(), wsns::kWsman, "ResourceURI"), wsns::kAllClassesUri);
    EXPECT_EQ(selectors(sent.get()).at("__cimnamespace"), "root/cimv2");
    const xmlNode* filter = xml::findSelfOrDescendant(xml::rootElement(sent.get()), wsns::kWsman, "Filter");
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(xml::attribute(filter, "Dialect").value_or(""), wsns::kAssociationDialect);
    const xmlNode* holder = xml::firstElementChild(filter);
    ASSERT_TRUE(xml::isElement(holder, wsns::kCimBinding, "AssociatedInstances"));
    std::vector<std::string> parts;
    for (xmlNode* part = xml::firstElementChild(holder); part != nullptr; part = xml::nextElementSibling(part)) {
        parts.emplace_back(xml::localName(part));
    }
    EXPECT_EQ(parts, (std::vector<std::string>{"Object", "AssociationClassName", "ResultClassName", "ResultRole"}));
    const xmlNode* object = xml::firstElementChild(holder);
    EXPECT_EQ(xml::nodeText(xml::findSelfOrDescendant(object, wsns::kWsman, "ResourceURI")).value_or(""), kSystemUri);
}

// The script holds two associations, S1 with A and S2 with B. Only the first has the source at its
// GroupComponent end, so fan B is listed by the class enumeration yet stays out of the result.
TEST_F(Associations, ARefusedFilterIsComputedFromTheAssociationClass)
{
    const std::string fan = instanceXml("CIM_Fan", {{"DeviceID", "A"}});
    const std::string systemInstance = instanceXml("CIM_ComputerSystem", {{"Name", "S1"}});
    NativeClient& client = connect({
        faultReply("wsen:CannotProcessFilter"),
        okReply(enumerateResponse(systemDeviceItem("S1", "A") + systemDeviceItem("S2", "B"), "", true)),
        // First association: the result class, the two ends, the result.
        okReply(enumerateResponse(itemXml("CIM_Fan", {{"DeviceID", "A"}}, {{"DeviceID", "A"}}) +
                                      itemXml("CIM_Fan", {{"DeviceID", "B"}}, {{"DeviceID", "B"}}),
                                  "", true)),
        okReply(systemInstance), okReply(systemInstance), okReply(fan),
        // Second association: its role end is another system (the source is known).
        okReply(instanceXml("CIM_ComputerSystem", {{"Name", "S2"}})),
    });
    auto source = system();
    // Starts at 5 so that the check for 0 proves the call wrote the status, even though its first
    // request was refused.
    CMPIStatus status{5, std::nullopt};
    auto result = client.ft->associators(&client, source.get(), "CIM_SystemDevice", "CIM_Fan", "GroupComponent",
                                         "PartComponent", 0, nullptr, &status);
    ASSERT_TRUE(result);
    EXPECT_EQ(status.rc, 0);
    EXPECT_EQ(propertyTexts(*result, "DeviceID"), std::vector<std::string>{"A"});
    // One refused filter, two enumerations and four Gets: S1 twice, fan A, and S2.
    EXPECT_EQ(transport_->requests.size(), 7u);
}

// One request's operation and what it names: "Enumerate CIM_Fan",
// "Get CIM_ComputerSystem Name=S1 ns=root/cimv2".
std::string requestSummary(const ScriptedTransport& transport, size_t index)
{
    xml::DocPtr sent = request(transport, index);
    const std::string action = headerText(sent.get(), wsns::kAddressing, "Action");
    const std::string uri = headerText(sent.get(), wsns::kWsman, "ResourceURI");
    std::string text = action.substr(action.rfind('/') + 1) + " " + uri.substr(uri.rfind('/') + 1);
    // The selectors come from a map and are therefore sorted by name. Name and DeviceID sort
    // before __cimnamespace, so ns ends the summary.
    for (const auto& [name, value] : selectors(sent.get())) {
        text += " " + (name == "__cimnamespace" ? std::string("ns") : name) + "=" + value;
    }
    return text;
}

// Four association instances name S1:A, S1:B, S2:C and S1:A once more under another InstanceID.
// The expected rows are A, B, A: C hangs off another system, and the repeated pair gives a row
// without a new request.
TEST_F(Associations, AComputedWalkSendsEachRequestOnceAndKeepsEveryRow)
{
    const std::string s1 = instanceXml("CIM_ComputerSystem", {{"Name", "S1"}});
    const std::string fans = itemXml("CIM_Fan", {{"DeviceID", "A"}}, {{"DeviceID", "A"}}) +
                             itemXml("CIM_Fan", {{"DeviceID", "B"}}, {{"DeviceID", "B"}}) +
                             itemXml("CIM_Fan", {{"DeviceID", "C"}}, {{"DeviceID", "C"}});
    // Fan A is named by two association instances: it is read once and
    // returned for each, as each association instance gives a row.
    NativeClient& client = connect({
        faultReply("wsen:FilterDialectRequestedUnavailable"),
        okReply(enumerateResponse(systemDeviceItem("S1", "A") + systemDeviceItem("S1", "B") +
                                      systemDeviceItem("S2", "C") + systemDeviceItem("S1", "A", "again"),
                                  "", true)),
        okReply(enumerateResponse(fans, "", true)),
        okReply(s1),
        okReply(s1),
        okReply(instanceXml("CIM_Fan", {{"DeviceID", "A"}})),
        okReply(instanceXml("CIM_Fan", {{"DeviceID", "B"}})),
        okReply(instanceXml("CIM_ComputerSystem", {{"Name", "S2"}})),
    });
    auto source = system();
    CMPIStatus status{5, std::nullopt};
    auto result = client.ft->associators(&client, source.get(), "CIM_SystemDevice", "CIM_Fan", "GroupComponent",
                                         "PartComponent", 0, nullptr, &status);
    ASSERT_TRUE(result);
    EXPECT_EQ(status.rc, 0);
    EXPECT_EQ(propertyTexts(*result, "DeviceID"), (std::vector<std::string>{"A", "B", "A"}));

    std::vector<std::string> sent;
    // Starts at 1 because request 0 is the refused filter.
    for (size_t i = 1; i < transport_->requests.size(); ++i) {
        sent.push_back(requestSummary(*transport_, i));
    }
    // The two Gets of S1 differ in the namespace selector, so they count as different requests.
    // Fan C has no Get, as its association is dropped once S2 turns out not to be the source.
    EXPECT_EQ(sent, (std::vector<std::string>{
                        "Enumerate CIM_SystemDevice",
                        "Enumerate CIM_Fan",
                        "Get CIM_ComputerSystem Name=S1",
                        "Get CIM_ComputerSystem Name=S1 ns=root/cimv2",
                        "Get CIM_Fan DeviceID=A",
                        "Get CIM_Fan DeviceID=B",
                        "Get CIM_ComputerSystem Name=S2",
                    }));
}

// Cuts the working script short at each step after the refused filter and puts a lost reply there.
// With at = 3, the fault and both enumerations are answered and the first Get of S1 is lost, which
// makes four requests in all.
TEST_F(Associations, AReplyLostInsideTheComputedAnswerFailsItWithNothingSentAfter)
{
    const std::string systemInstance = instanceXml("CIM_ComputerSystem", {{"Name", "S1"}});
    const std::vector<ScriptedReply> clean = {
        faultReply("wsen:CannotProcessFilter"),
        okReply(enumerateResponse(systemDeviceItem("S1", "A"), "", true)),
        okReply(enumerateResponse(itemXml("CIM_Fan", {{"DeviceID", "A"}}, {{"DeviceID", "A"}}), "", true)),
        okReply(systemInstance),
        okReply(systemInstance),
        okReply(instanceXml("CIM_Fan", {{"DeviceID", "A"}})),
    };
    // No HTTP status and no body, only a transport error, unlike a fault, which is a reply from
    // the system.
    const ScriptedReply lost{.status = 0, .body = "", .lastError = 7, .errorText = "Connection reset"};
    // The association class's listing, the result class's, the two ends' Gets, the result's Get.
    for (std::size_t at = 1; at < clean.size(); ++at) {
        SCOPED_TRACE(at);
        std::vector<ScriptedReply> replies(clean.begin(), clean.begin() + static_cast<std::ptrdiff_t>(at));
        replies.push_back(lost);
        NativeClient& client = connect(replies);
        auto source = system();
        CMPIStatus status;
        EXPECT_FALSE(client.ft->associators(&client, source.get(), "CIM_SystemDevice", "CIM_Fan", "GroupComponent",
                                            "PartComponent", 0, nullptr, &status));
        EXPECT_EQ(status.rc, CMPI_RC_EXCHANGE_FAILED);
        // One request for each of the at good replies plus the lost one. A larger count would mean
        // the client carried on after the failure.
        EXPECT_EQ(transport_->requests.size(), at + 1) << "requests after the lost reply";
    }
}

// The result role is null here, so the client does not compute the answer and hands back the
// fault. The status code depends on the subcode, 1 or 18, and the message is the subcode itself. A
// single request shows that no enumeration was tried.
TEST_F(Associations, ARefusedFilterWithoutEveryArgumentGivesTheFaultStatus)
{
    struct Row {
        const char* subcode;
        int rc;
    };
    for (const Row& row : {Row{"wsen:CannotProcessFilter", 1}, Row{"wsman:UnsupportedFeature", 18}}) {
        SCOPED_TRACE(row.subcode);
        NativeClient& client = connect({faultReply(row.subcode)});
        auto source = system();
        CMPIStatus status;
        EXPECT_FALSE(client.ft->associators(&client, source.get(), "CIM_SystemDevice", "CIM_Fan", "GroupComponent",
                                            nullptr, 0, nullptr, &status));
        EXPECT_EQ(status.rc, row.rc);
        EXPECT_EQ(status.msg.value_or(""), row.subcode);
        EXPECT_EQ(transport_->requests.size(), 1u);
    }
}

// Names need less than associators: the script has one enumeration of the association class and
// the Gets of the two ends, with no listing of a result class and no Get of a result.
TEST_F(Associations, ReferenceNamesFallBackToAssociationPathsWithTheirReferences)
{
    const std::string systemInstance = instanceXml("CIM_ComputerSystem", {{"Name", "S1"}});
    NativeClient& client = connect({
        faultReply("wsen:FilterDialectRequestedUnavailable"),
        okReply(enumerateResponse(systemDeviceItem("S1", "A"), "", true)),
        okReply(systemInstance),
        okReply(systemInstance),
    });
    auto source = system();
    CMPIStatus status;
    auto result = client.ft->referenceNames(&client, source.get(), "CIM_SystemDevice", "GroupComponent", &status);
    ASSERT_TRUE(result);
    const CMPIArray* items = result->toArray();
    ASSERT_EQ(items->getSize(), 1u);
    const CMPIObjectPath* path = items->getElementAt(0).value.ref;
    // Both ends must come back as reference keys rather than as strings, so that a caller can
    // follow them to the objects.
    EXPECT_EQ(path->getKey("PartComponent").type, CMPI_ref);
    EXPECT_EQ(path->getKey("GroupComponent").type, CMPI_ref);
}

}  // namespace
}  // namespace pelk
