// Canned replies read into instances, paths and output arguments.
#include "XmlTestSupport.h"

#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/soap/WsManAddressing.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/WsManReplyReader.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

const char* kPullReply = R"(<?xml version="1.0"?>
<env:Envelope xmlns:env="http://www.w3.org/2003/05/soap-envelope"
    xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing"
    xmlns:n="http://schemas.xmlsoap.org/ws/2004/09/enumeration"
    xmlns:w="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"
    xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
  <env:Header/>
  <env:Body>
    <n:PullResponse>
      <n:EnumerationContext>ctx-7</n:EnumerationContext>
      <n:Items>
        <w:Item>
          <p:CIM_Processor xmlns:p="http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Processor">
            <p:DeviceID>CPU 0</p:DeviceID>
            <p:OperationalStatus>2</p:OperationalStatus>
            <p:OperationalStatus>5</p:OperationalStatus>
            <p:MaxClockSpeed xsi:nil="true"/>
            <p:Caption p:lang="en" xsi:nil="true"/>
            <p:ElementName/>
            <p:Owner><a:Address>http://host/wsman</a:Address><a:ReferenceParameters>
              <w:ResourceURI>http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_ComputerSystem</w:ResourceURI>
              <w:SelectorSet><w:Selector Name="Name">Host</w:Selector></w:SelectorSet>
            </a:ReferenceParameters></p:Owner>
          </p:CIM_Processor>
          <a:EndpointReference>
            <a:Address>http://host/wsman</a:Address>
            <a:ReferenceParameters>
              <w:ResourceURI>http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Processor extra</w:ResourceURI>
              <w:SelectorSet>
                <w:Selector Name="DeviceID">CPU 0</w:Selector>
                <w:Selector Name="__cimnamespace">root/cimv2</w:Selector>
              </w:SelectorSet>
            </a:ReferenceParameters>
          </a:EndpointReference>
        </w:Item>
      </n:Items>
      <n:EndOfSequence/>
    </n:PullResponse>
  </env:Body>
</env:Envelope>)";

const char* text(const CMPIData& data)
{
    return data.type == CMPI_string && data.value.string != nullptr ? data.value.string->getCharPtr() : nullptr;
}

xmlNode* bodyOf(const xmlDoc* doc)
{
    return xml::findChild(xml::rootElement(doc), wsns::kSoap, "Body");
}

TEST(ReplyReader, PullItemBecomesAnInstanceWithEprKeys)
{
    xml::DocPtr doc = xml::parseDocument(kPullReply);
    ASSERT_TRUE(doc);
    xmlNode* body = bodyOf(doc.get());
    EXPECT_EQ(enumerationContext(body), "ctx-7");
    EXPECT_NE(findEndOfSequence(body), nullptr);
    xmlNode* items = findItems(body);
    ASSERT_NE(items, nullptr);

    auto instance = xmlToInstance(nullptr, xml::firstElementChild(items), true);
    ASSERT_TRUE(instance);
    auto path = instance->getObjectPath();
    EXPECT_EQ(path->getClassName(), "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Processor");

    EXPECT_STREQ(text(instance->getProperty("DeviceID")), "CPU 0");
    const CMPIData status = instance->getProperty("OperationalStatus");
    ASSERT_EQ(status.type, CMPI_string | CMPI_ARRAY);
    ASSERT_EQ(status.value.array->getSize(), 2u);
    EXPECT_STREQ(text(status.value.array->getElementAt(1)), "5");

    CMPIStatus rc;
    instance->getProperty("MaxClockSpeed", &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY) << "nil is skipped";
    instance->getProperty("Caption", &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY) << "nil need not be the first attribute";
    const CMPIData empty = instance->getProperty("ElementName");
    EXPECT_EQ(empty.type, CMPI_string);
    EXPECT_EQ(text(empty), nullptr);

    const CMPIData owner = instance->getProperty("Owner");
    ASSERT_EQ(owner.type, CMPI_ref);
    EXPECT_EQ(owner.value.ref->getClassName(), "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_ComputerSystem");

    // The item's endpoint reference adds the keys, "__cimnamespace" included.
    EXPECT_EQ(path->getKeyCount(), 2u);
    EXPECT_EQ(instance->getProperty("__cimnamespace").state, CMPI_keyValue);
}

TEST(ReplyReader, EndpointReferenceKeepsItsTextAndCutsTheResourceUri)
{
    xml::DocPtr doc = xml::parseDocument(kPullReply);
    xmlNode* item = xml::firstElementChild(findItems(bodyOf(doc.get())));
    auto path = eprToObjectPath(xml::findChild(item, wsns::kAddressing, "EndpointReference"));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->getClassName(), "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Processor");
    EXPECT_FALSE(path->getNameSpace());
    EXPECT_STREQ(text(path->getKey("DeviceID")), "CPU 0");
    auto epr = objectPathToEpr(*path);
    ASSERT_TRUE(epr);
    EXPECT_NE(epr->find("CIM_Processor extra"), std::string::npos) << "sent back as it came";
}

TEST(ReplyReader, NestedEndpointReferenceSelectorBecomesAReferenceKey)
{
    const char* reply = R"(<a:EndpointReference xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing"
        xmlns:w="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"><a:Address>x</a:Address>
      <a:ReferenceParameters><w:ResourceURI>urn:assoc</w:ResourceURI><w:SelectorSet>
        <w:Selector Name="Antecedent"><a:EndpointReference><a:Address>x</a:Address><a:ReferenceParameters>
          <w:ResourceURI>urn:inner</w:ResourceURI><w:SelectorSet><w:Selector Name="Id">7</w:Selector>
          </w:SelectorSet></a:ReferenceParameters></a:EndpointReference></w:Selector>
        <w:Selector Name="Plain"/>
      </w:SelectorSet></a:ReferenceParameters></a:EndpointReference>)";
    xml::DocPtr doc = xml::parseDocument(reply);
    auto path = eprToObjectPath(xml::rootElement(doc.get()));
    ASSERT_TRUE(path);
    const CMPIData antecedent = path->getKey("Antecedent");
    ASSERT_EQ(antecedent.type, CMPI_ref);
    EXPECT_EQ(antecedent.value.ref->getClassName(), "urn:inner");
    EXPECT_STREQ(text(antecedent.value.ref->getKey("Id")), "7");
    EXPECT_EQ(path->getKey("Plain").type, CMPI_string);
    EXPECT_EQ(text(path->getKey("Plain")), nullptr);
}

TEST(ReplyReader, GetReplyWithAPropertyList)
{
    const char* reply = R"(<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope"><s:Body>
      <p:CIM_Fan xmlns:p="urn:fan"><p:DeviceID>F1</p:DeviceID><p:Speed>900</p:Speed></p:CIM_Fan>
      </s:Body></s:Envelope>)";
    xml::DocPtr doc = xml::parseDocument(reply);
    const std::vector<std::string> only{"Speed"};
    auto instance = xmlToInstance(&only, bodyOf(doc.get()), false);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->getPropertyCount(), 1u);
    EXPECT_STREQ(text(instance->getProperty("Speed")), "900");
    EXPECT_FALSE(xmlToInstance(nullptr, xml::rootElement(xml::parseDocument("<empty/>").get()), false));
}

TEST(ReplyReader, MethodOutputArguments)
{
    const char* reply = R"(<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope"
        xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing"
        xmlns:w="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"><s:Body>
      <p:RequestStateChange_OUTPUT xmlns:p="urn:cs">
        <p:Job><a:Address>x</a:Address><a:ReferenceParameters><w:ResourceURI>urn:job</w:ResourceURI>
          <w:SelectorSet><w:Selector Name="InstanceID">J1</w:Selector></w:SelectorSet></a:ReferenceParameters></p:Job>
        <p:Messages>a</p:Messages><p:Messages>b</p:Messages>
        <p:ReturnValue>4096</p:ReturnValue>
      </p:RequestStateChange_OUTPUT></s:Body></s:Envelope>)";
    xml::DocPtr doc = xml::parseDocument(reply);
    auto output = CMNewArgs();
    ASSERT_EQ(xmlToMethodOutput(*output, bodyOf(doc.get())), 0);
    EXPECT_EQ(output->getArg("Job").type, CMPI_ref);
    EXPECT_EQ(output->getArg("Messages").type, CMPI_string | CMPI_ARRAY);
    EXPECT_STREQ(text(output->getArg("ReturnValue")), "4096");
    EXPECT_EQ(xmlToMethodOutput(*output, nullptr), -1);
}

TEST(ReplyReader, ItemsAndEndOfSequenceWhereverThePeerPutsThem)
{
    struct Row {
        const char* name;
        const char* body;
        bool items;
        bool end;
    };
    const Row rows[] = {
        {.name = "optimised enumerate",
         .body = "<n:EnumerateResponse><n:EnumerationContext>c</n:EnumerationContext><w:Items><x/></w:Items>"
                 "<w:EndOfSequence/></n:EnumerateResponse>",
         .items = true,
         .end = true},
        {.name = "deep items, no end",
         .body = "<n:PullResponse><n:EnumerationContext>c</n:EnumerationContext><z/><z/><z/>"
                 "<n:Items><x/></n:Items></n:PullResponse>",
         .items = true,
         .end = false},
        {.name = "nothing", .body = "<n:PullResponse/>", .items = false, .end = false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string envelope =
            std::string("<s:Body xmlns:s='http://www.w3.org/2003/05/soap-envelope' "
                        "xmlns:n='http://schemas.xmlsoap.org/ws/2004/09/enumeration' "
                        "xmlns:w='http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd'>") +
            row.body + "</s:Body>";
        xml::DocPtr doc = xml::parseDocument(envelope);
        ASSERT_TRUE(doc);
        EXPECT_EQ(findItems(xml::rootElement(doc.get())) != nullptr, row.items);
        EXPECT_EQ(findEndOfSequence(xml::rootElement(doc.get())) != nullptr, row.end);
    }
}

TEST(ReplyReader, DocumentTypeDeclarationsAreRefused)
{
    const char* entityReply = R"(<?xml version="1.0"?>
<!DOCTYPE s:Envelope [ <!ENTITY secret SYSTEM "file:///etc/passwd"> <!ENTITY big "xxxxxxxx"> ]>
<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope"><s:Body>&secret;&big;</s:Body></s:Envelope>)";
    EXPECT_FALSE(xml::parseDocument(entityReply));
    EXPECT_FALSE(xml::parseDocument("<a><b></a>"));
    EXPECT_FALSE(xml::parseDocument(""));
    EXPECT_TRUE(xml::parseDocument("<a/>"));
}

TEST(ReplyReader, ParseFailuresSayWhatWasWrong)
{
    struct Row {
        const char* name;
        std::string text;
        xml::ParseFailure failure;
        std::string detail;
    };
    const Row rows[] = {
        {"undeclared prefix", "<a><x:b/></a>", xml::ParseFailure::notWellFormed,
         "line 1: Namespace prefix x on b is not defined"},
        {"truncated", "<a><b>", xml::ParseFailure::notWellFormed, "line 1: "},
        {"doctype", "<!DOCTYPE a [<!ENTITY x 'y'>]><a>&x;</a>", xml::ParseFailure::doctype, ""},
        {"empty", "", xml::ParseFailure::empty, ""},
        {"white space", "\r\n ", xml::ParseFailure::empty, ""},
        {"well-formed", "<a xmlns:x='urn:x'><x:b/></a>", xml::ParseFailure::none, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const xml::ParseResult parsed = xml::parseDocumentReporting(row.text);
        EXPECT_EQ(parsed.failure, row.failure);
        EXPECT_EQ(parsed.doc != nullptr, row.failure == xml::ParseFailure::none);
        EXPECT_EQ(parsed.detail.substr(0, row.detail.size()), row.detail);
        EXPECT_EQ(xml::parseDocument(row.text) != nullptr, row.failure == xml::ParseFailure::none);
    }
}

TEST(ReplyReader, NamesKeepTheirFirstSeenOrderAndRepeatsBecomeArrays)
{
    // Many distinct names with repeats between them: every value lands under
    // its name, in first-seen order.
    std::string instance = "<p:CIM_Wide xmlns:p='urn:wide' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>";
    constexpr int kNames = 3000;
    for (int i = 0; i < kNames; ++i) {
        instance += "<p:N" + std::to_string(i) + ">" + std::to_string(i) + "</p:N" + std::to_string(i) + ">";
    }
    instance += "<p:N7>again</p:N7><p:Late xsi:nil='true'/><p:Late>only</p:Late></p:CIM_Wide>";
    xml::DocPtr doc = xml::parseDocument("<w>" + instance + "</w>");
    ASSERT_TRUE(doc);
    auto read = xmlToInstance(nullptr, xml::rootElement(doc.get()), false);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->getPropertyCount(), static_cast<CMPICount>(kNames + 1));
    for (int i : {0, 1, 2999}) {
        std::string name;
        const CMPIData data = read->getPropertyAt(static_cast<CMPICount>(i), &name);
        EXPECT_EQ(name, "N" + std::to_string(i));
        EXPECT_STREQ(text(data), std::to_string(i).c_str());
    }
    const CMPIData repeated = read->getProperty("N7");
    ASSERT_EQ(repeated.type, CMPI_string | CMPI_ARRAY);
    EXPECT_STREQ(text(repeated.value.array->getElementAt(1)), "again");
    // A nil first element leaves the only text a single value.
    EXPECT_STREQ(text(read->getProperty("Late")), "only");
}

TEST(ReplyReader, InstancesMatchComparesStringsByIndex)
{
    auto make = [](std::vector<const char*> values) {
        auto path = CMNewObjectPath(nullptr, "C");
        auto instance = CMNewInstance(path.get());
        int i = 0;
        for (const char* value : values) {
            CMPIValue v;
            v.chars = value;
            instance->setProperty(("P" + std::to_string(i++)).c_str(), &v, CMPI_chars);
        }
        return instance;
    };
    auto a = make({"x", "y"});
    EXPECT_EQ(instancesMatch(a.get(), make({"x", "y"}).get()), 0);
    EXPECT_EQ(instancesMatch(a.get(), make({"x", "z"}).get()), -1);
    EXPECT_EQ(instancesMatch(a.get(), make({"x"}).get()), -1);
    EXPECT_EQ(instancesMatch(a.get(), nullptr), -1);
}

}  // namespace
}  // namespace pelk
