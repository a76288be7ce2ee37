// Canned replies read into instances, paths and output arguments.
#include "XmlTestSupport.h"

#include "../LiveObjectsTest.h"

#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/soap/WsManAddressing.h"
#include "wsman/soap/WsManNamespaces.h"
#include "wsman/soap/WsManReplyReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace pelk {
namespace {

// Checks how reply XML is read into instances, object paths, argument lists and identities. Most
// tests parse a canned reply, find the body or item, and pass it to xmlToInstance,
// eprToObjectPath, xmlToMethodOutput or itemIdentity; ItemReference is a second way to the same
// results and is compared with the first. The dump functions turn whatever was read into text, so
// that many values can be compared at once. Node pointers belong to the parsed document, which has
// to stay alive while they are used. This reply serves two of the tests.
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

// Null stands for two cases: the data is not a single string, or it is a string without text. The
// type is compared whole and not as a flag, so a string array (5632 for string plus 8192 for
// array, 13824) gives null as well. The characters belong to the string in the data, so the
// instance or path it came from must outlive the pointer.
const char* text(const CMPIData& data)
{
    return data.type == CMPI_string && data.value.string != nullptr ? data.value.string->getCharPtr() : nullptr;
}

// The body is looked up by namespace and local name, so it does not matter that one reply writes
// env:Body and another s:Body.
xmlNode* bodyOf(const xmlDoc* doc)
{
    return xml::findChild(xml::rootElement(doc), wsns::kSoap, "Body");
}

// Follows one enumeration item through all it can hold: plain text, a repeated element, two nil
// elements, an empty element, a reference, and the endpoint reference that supplies the keys. At
// the end the same item is read through ItemReference and has to give the same result.
TEST(ReplyReader, PullItemBecomesAnInstanceWithEprKeys)
{
    xml::DocPtr doc = xml::parseDocument(kPullReply);
    ASSERT_TRUE(doc);
    xmlNode* body = bodyOf(doc.get());
    EXPECT_EQ(enumerationContext(body), "ctx-7");
    EXPECT_NE(findEndOfSequence(body), nullptr);
    xmlNode* items = findItems(body);
    ASSERT_NE(items, nullptr);

    // The first child of Items is the Item wrapper, and xmlToInstance looks inside the node it
    // gets. The last argument, true, asks for the keys of the item's endpoint reference; with
    // false the reference beside the instance is left alone.
    auto instance = xmlToInstance(nullptr, xml::firstElementChild(items), true);
    ASSERT_TRUE(instance);
    auto path = instance->getObjectPath();
    EXPECT_EQ(path->getClassName(), "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Processor");

    EXPECT_STREQ(text(instance->getProperty("DeviceID")), "CPU 0");
    // OperationalStatus stands twice in the reply, with 2 and 5. The repeat alone turns the
    // property into a string array of size 2, where index 1 is "5".
    const CMPIData status = instance->getProperty("OperationalStatus");
    ASSERT_EQ(status.type, CMPI_string | CMPI_ARRAY);
    ASSERT_EQ(status.value.array->getSize(), 2u);
    EXPECT_STREQ(text(status.value.array->getElementAt(1)), "5");

    CMPIStatus rc;
    // The status is what tells a missing property from an empty one: a nil element is never added
    // to the instance, so asking for it reports CMPI_RC_ERR_NO_SUCH_PROPERTY.
    instance->getProperty("MaxClockSpeed", &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY) << "nil is skipped";
    instance->getProperty("Caption", &rc);
    EXPECT_EQ(rc.rc, CMPI_RC_ERR_NO_SUCH_PROPERTY) << "nil need not be the first attribute";
    // An empty element differs from a nil one: the property exists and is a string, but has no
    // text, so text() gives null.
    const CMPIData empty = instance->getProperty("ElementName");
    EXPECT_EQ(empty.type, CMPI_string);
    EXPECT_EQ(text(empty), nullptr);

    // Owner holds Address and ReferenceParameters directly, without an EndpointReference element
    // around them, and is still recognized as a reference.
    const CMPIData owner = instance->getProperty("Owner");
    ASSERT_EQ(owner.type, CMPI_ref);
    EXPECT_EQ(owner.value.ref->getClassName(), "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_ComputerSystem");

    // The item's endpoint reference adds the keys, "__cimnamespace" included.
    EXPECT_EQ(path->getKeyCount(), 2u);
    // A selector is not only a key of the path but also shows up as a property of the instance,
    // marked with the key state. This one has no element of its own in the instance XML, so it can
    // come only from the selectors.
    EXPECT_EQ(instance->getProperty("__cimnamespace").state, CMPI_keyValue);

    // Read through the item's reference found once, the same instance.
    auto again = ItemReference(xml::firstElementChild(items)).instance(nullptr);
    ASSERT_TRUE(again);
    EXPECT_EQ(instancesMatch(instance.get(), again.get()), 0);
    // Property count and path are compared on their own, in addition to instancesMatch, so that
    // the check does not rest on what that function looks at.
    EXPECT_EQ(again->getPropertyCount(), instance->getPropertyCount());
    EXPECT_EQ(again->getObjectPath()->toString(), path->toString());
}

// The resource URI in this reply is followed by a blank and the word extra. The class name ends at
// the blank, while the reference text kept for sending back has the whole of it.
TEST(ReplyReader, EndpointReferenceKeepsItsTextAndCutsTheResourceUri)
{
    xml::DocPtr doc = xml::parseDocument(kPullReply);
    xmlNode* item = xml::firstElementChild(findItems(bodyOf(doc.get())));
    auto path = eprToObjectPath(xml::findChild(item, wsns::kAddressing, "EndpointReference"));
    ASSERT_TRUE(path);
    EXPECT_EQ(path->getClassName(), "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Processor");
    // The __cimnamespace selector is an ordinary key here; reading the reference does not set the
    // path's own namespace from it.
    EXPECT_FALSE(path->getNameSpace());
    EXPECT_STREQ(text(path->getKey("DeviceID")), "CPU 0");
    auto epr = objectPathToEpr(*path);
    ASSERT_TRUE(epr);
    EXPECT_NE(epr->find("CIM_Processor extra"), std::string::npos) << "sent back as it came";
}

// A selector whose content is itself an endpoint reference becomes a key of type CMPI_ref with its
// own class and keys, here urn:inner with Id 7. The second selector has no content and must still
// appear as a key, as a string without text.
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

// A key given twice with two values names no instance: the path keeps the
// namespace alone (never the value that came last); the same value twice, or
// keys in another order, is still the key. A nested reference never matches
// another. Sets of more selectors than are compared in place (17 more keys
// here) are told apart the same way.
TEST(ReplyReader, SelectorsThatContradictEachOtherGiveNoKey)
{
    // The field keys lists the expected key names in sorted order, without __cimnamespace, which
    // is checked separately for every row. An empty list therefore means that the namespace was
    // the only key left.
    struct Row {
        const char* name;
        std::string selectors;
        std::vector<std::string> keys;
    };
    // The row that uses this text puts it in twice. Although both copies are identical, the path
    // is expected to lose its keys, unlike a text value given twice.
    const std::string reference = R"(<w:Selector Name="Name"><a:EndpointReference><a:Address>x</a:Address>
        <a:ReferenceParameters><w:ResourceURI>urn:inner</w:ResourceURI><w:SelectorSet>
        <w:Selector Name="Id">7</w:Selector></w:SelectorSet></a:ReferenceParameters></a:EndpointReference>
        </w:Selector>)";
    std::string many;
    std::vector<std::string> manyKeys;
    for (int i = 0; i < 17; ++i) {
        // Adding 10 keeps every number at two digits, K10 to K26, so the sorted order of the names
        // is also the order in which they are made.
        const std::string key = "K" + std::to_string(10 + i);
        many += "<w:Selector Name=\"" + key + "\">v</w:Selector>";
        manyKeys.push_back(key);
    }
    std::vector<std::string> manyKeysAndName = manyKeys;
    // Name sorts after every K name, so the list stays sorted and can be compared directly with
    // the sorted result.
    manyKeysAndName.push_back("Name");
    // Key names are compared without regard to case, and the first spelling is the one kept: Name
    // and NAME with the same value A give one key, Name. A contradiction costs all keys and not
    // just the doubled one: in the row with many keys the seventeen K names are gone as well. A
    // selector with text and one without also count as two values.
    const Row rows[] = {
        {"two values", R"(<w:Selector Name="Name">A</w:Selector><w:Selector Name="Name">B</w:Selector>)", {}},
        {"two values, names in two cases",
         R"(<w:Selector Name="Name">A</w:Selector><w:Selector Name="NAME">B</w:Selector>)", {}},
        {"a text and an empty one", R"(<w:Selector Name="Name">A</w:Selector><w:Selector Name="Name"/>)", {}},
        {"the same value twice", R"(<w:Selector Name="Name">A</w:Selector><w:Selector Name="Name">A</w:Selector>)",
         {"Name"}},
        {"the same value twice, names in two cases",
         R"(<w:Selector Name="Name">A</w:Selector><w:Selector Name="NAME">A</w:Selector>)", {"Name"}},
        {"keys in another order",
         R"(<w:Selector Name="Name">A</w:Selector><w:Selector Name="CreationClassName">C</w:Selector>)",
         {"CreationClassName", "Name"}},
        {"one nested reference twice", reference + reference, {}},
        {"two values among many keys",
         many + R"(<w:Selector Name="Name">A</w:Selector><w:Selector Name="name">B</w:Selector>)", {}},
        {"the same value twice among many keys",
         many + R"(<w:Selector Name="Name">A</w:Selector><w:Selector Name="nAME">A</w:Selector>)",
         manyKeysAndName},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string reply = std::string(R"(<a:EndpointReference
            xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing"
            xmlns:w="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"><a:Address>x</a:Address>
          <a:ReferenceParameters><w:ResourceURI>urn:c</w:ResourceURI><w:SelectorSet>)") +
                                  row.selectors + R"(<w:Selector Name="__cimnamespace">root/cimv2</w:Selector>
          </w:SelectorSet></a:ReferenceParameters></a:EndpointReference>)";
        xml::DocPtr doc = xml::parseDocument(reply.c_str());
        auto path = eprToObjectPath(xml::rootElement(doc.get()));
        ASSERT_TRUE(path);
        std::vector<std::string> keys;
        for (CMPICount i = 0; i < path->getKeyCount(); ++i) {
            std::string name;
            path->getKeyAt(i, &name);
            if (name != "__cimnamespace") {
                keys.push_back(name);
            }
        }
        // The rows expect the same set of keys whatever the selector order, so the names are
        // sorted before they are compared.
        std::sort(keys.begin(), keys.end());
        EXPECT_EQ(keys, row.keys);
        // Every row that keeps its keys has Name with the value A among them, so one check serves
        // them all. The lookup says Name even where a second selector spelled it otherwise.
        if (!row.keys.empty()) {
            EXPECT_STREQ(text(path->getKey("Name")), "A");
        }
        EXPECT_STREQ(text(path->getKey("__cimnamespace")), "root/cimv2");
    }
}

// The endpoint reference of an item of class `uri` with the selectors' XML.
std::string identityItem(const std::string& uri, const std::string& selectors)
{
    // The instance inside is the same for all items, with Id 1, so a difference between two
    // identities can come only from the class or the selectors of the reference. Both arguments go
    // in as raw XML, so a caller has to escape any text that needs it.
    return R"(<w:Item xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing"
        xmlns:w="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"><p:X xmlns:p="urn:x"><p:Id>1</p:Id></p:X>
      <a:EndpointReference><a:Address>x</a:Address><a:ReferenceParameters><w:ResourceURI>)" +
           uri + "</w:ResourceURI><w:SelectorSet>" + selectors +
           "</w:SelectorSet></a:ReferenceParameters></a:EndpointReference></w:Item>";
}

// Asks for the identity in both ways and expects one answer, so each row of the calling test
// covers both. The result is a string of its own and stays valid when the document ends with this
// function.
std::optional<std::string> identityOfItem(const std::string& item)
{
    xml::DocPtr doc = xml::parseDocument(item);
    const std::optional<std::string> identity = itemIdentity(xml::rootElement(doc.get()));
    EXPECT_EQ(ItemReference(xml::rootElement(doc.get())).identity(), identity) << "the reader's way agrees";
    return identity;
}

// Only Id varies with the argument; the second selector is fixed, so two nested references differ
// in exactly one key or in none.
std::string nested(const char* id)
{
    return std::string("<a:EndpointReference><a:Address>x</a:Address><a:ReferenceParameters>"
                       "<w:ResourceURI>urn:inner</w:ResourceURI><w:SelectorSet><w:Selector Name=\"Id\">") +
           id + "</w:Selector><w:Selector Name=\"Ns\">root</w:Selector></w:SelectorSet>"
                "</a:ReferenceParameters></a:EndpointReference>";
}

// Selectors of a reference nested `depth` deep, each level's nested
// reference before or after a text key, so that the names of every level
// come in name order or not.
std::string nestedDeep(int depth, bool inNameOrder)
{
    // The innermost level has the single selector Id. For depth 1 the result is A and Ref side by
    // side, with that Id inside Ref; every further level wraps the text made so far in another
    // Ref.
    std::string selectors = "<w:Selector Name=\"Id\">0</w:Selector>";
    const std::string key = "<w:Selector Name=\"A\">1</w:Selector>";
    for (int level = 0; level < depth; ++level) {
        const std::string reference = "<w:Selector Name=\"Ref\"><a:EndpointReference><a:Address>x</a:Address>"
                                      "<a:ReferenceParameters><w:ResourceURI>urn:inner</w:ResourceURI><w:SelectorSet>" +
                                      selectors + "</w:SelectorSet></a:ReferenceParameters></a:EndpointReference></w:Selector>";
        // A sorts before Ref, so putting the key first gives name order and putting the reference
        // first breaks it. The wrapped text is used once per level, which lets the XML grow by the
        // same amount each time instead of doubling.
        selectors = inNameOrder ? key + reference : reference + key;
    }
    return selectors;
}

TEST(ReplyReader, AnItemsIdentityIsItsClassAndItsSelectorsInAnyOrder)
{
    // Each row gives two items and says whether they must count as the same one. The identity
    // strings themselves are not compared with a fixed text, so their format is free to change as
    // long as equal items agree and different ones do not.
    struct Row {
        const char* name;
        std::string first;
        std::string second;
        bool same;
    };
    const std::string a1 = "<w:Selector Name=\"A\">1</w:Selector>";
    const std::string b2 = "<w:Selector Name=\"B\">2</w:Selector>";
    // Joining names and values without a boundary would make A with bc and Ab with c both read
    // Abc, and one row rules that out. Another splits 12 with a comment into two text nodes, which
    // must still equal 12. For the fifty levels, two readings of the nested reference per level
    // would mean 2 to the power of 50 readings, more than 10 to the power of 15.
    const Row rows[] = {
        {.name = "selectors reordered", .first = identityItem("urn:c", a1 + b2),
         .second = identityItem("urn:c", b2 + a1), .same = true},
        {.name = "another value", .first = identityItem("urn:c", a1 + b2),
         .second = identityItem("urn:c", a1 + "<w:Selector Name=\"B\">3</w:Selector>"), .same = false},
        {.name = "another class", .first = identityItem("urn:c", a1), .second = identityItem("urn:d", a1),
         .same = false},
        {.name = "the class is the URI's first word", .first = identityItem("urn:c", a1),
         .second = identityItem("urn:c extra", a1), .same = true},
        {.name = "a name and a value do not run together",
         .first = identityItem("urn:c", "<w:Selector Name=\"A\">bc</w:Selector>"),
         .second = identityItem("urn:c", "<w:Selector Name=\"Ab\">c</w:Selector>"), .same = false},
        {.name = "a value in two pieces of text is the same text",
         .first = identityItem("urn:c", "<w:Selector Name=\"A\">1<!-- -->2</w:Selector>" + b2),
         .second = identityItem("urn:c", "<w:Selector Name=\"A\">12</w:Selector>" + b2), .same = true},
        {.name = "a selector without text is not one with text",
         .first = identityItem("urn:c", "<w:Selector Name=\"A\"/>"),
         .second = identityItem("urn:c", "<w:Selector Name=\"A\">x</w:Selector>"), .same = false},
        {.name = "nested references by their own keys",
         .first = identityItem("urn:c", "<w:Selector Name=\"Ref\">" + nested("7") + "</w:Selector>"),
         .second = identityItem("urn:c", "<w:Selector Name=\"Ref\">" + nested("8") + "</w:Selector>"),
         .same = false},
        {.name = "the same nested reference",
         .first = identityItem("urn:c", "<w:Selector Name=\"Ref\">" + nested("7") + "</w:Selector>" + a1),
         .second = identityItem("urn:c", a1 + "<w:Selector Name=\"Ref\">" + nested("7") + "</w:Selector>"),
         .same = true},
        // Each level's nested reference is read once, whatever the order:
        // read again for every level that is not in name order, fifty
        // levels would never be done.
        {.name = "references nested fifty deep, out of name order at every level",
         .first = identityItem("urn:c", nestedDeep(50, false)), .second = identityItem("urn:c", nestedDeep(50, true)),
         .same = true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::optional<std::string> first = identityOfItem(row.first);
        const std::optional<std::string> second = identityOfItem(row.second);
        // Both identities must exist before they are compared, since reading the value of an empty
        // optional is undefined.
        ASSERT_TRUE(first && second);
        EXPECT_EQ(*first == *second, row.same);
    }
    // Without an endpoint reference nothing tells the item apart.
    EXPECT_FALSE(identityOfItem(R"(<w:Item xmlns:w="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd">
        <p:X xmlns:p="urn:x"><p:Id>1</p:Id></p:X></w:Item>)"));
}

// A keyed identity lookup for one class, as the class-keys file gives it.
KeyNamesOf keysFor(const char* className, const std::vector<std::string>& keys)
{
    // The vector is captured by value, so the pointer returned refers to the copy inside the
    // lambda and is good only while that callable lives. Any class name other than the given one
    // gets null, which stands for keys not known.
    return [className, keys](std::string_view name) { return name == className ? &keys : nullptr; };
}

// An item of class C with the key Id (and Other) in its instance, and the
// selectors given in its reference.
std::string keyedItem(const std::string& id, const std::string& selectors)
{
    // Id is set in the instance and the selectors separately, so a test can let the two disagree
    // and see which one counts. Class C is the element name and also the last segment of the
    // resource URI.
    return R"(<w:Item xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing"
        xmlns:w="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"><p:C xmlns:p="urn:c/C"><p:Id>)" +
           id + R"(</p:Id><p:Other>o</p:Other></p:C><a:EndpointReference><a:Address>x</a:Address>
      <a:ReferenceParameters><w:ResourceURI>urn:c/C</w:ResourceURI><w:SelectorSet>)" +
           selectors + "</w:SelectorSet></a:ReferenceParameters></a:EndpointReference></w:Item>";
}

// With no key selector to go by, two items must not be taken for one. If the key names of the
// class are known, the key properties inside the instance can fill the gap; if they are not, the
// item has no identity at all.
TEST(ReplyReader, ReferencesWithoutKeySelectorsNeverMakeTwoItemsOne)
{
    const std::string ns = "<w:Selector Name=\"__cimnamespace\">root/cimv2</w:Selector>";
    const std::string id1 = "<w:Selector Name=\"Id\">1</w:Selector>";
    const std::vector<std::string> idKey{"Id"};
    const KeyNamesOf known = keysFor("C", idKey);
    struct Row {
        const char* name;
        std::string first;
        std::string second;
        KeyNamesOf keys;
        // nothing: neither item has an identity
        std::optional<bool> same;
    };
    // The row with a full key selector set has Id 9 and 8 in the instances but Id 1 in both
    // references, and the items count as the same: complete selectors win over properties. A
    // namespace selector makes no difference once the keys are known, as an item without selectors
    // equals one with the namespace alone. Without known keys any selector besides the namespace
    // is enough.
    const Row rows[] = {
        {.name = "an empty selector set", .first = keyedItem("1", ""), .second = keyedItem("2", ""),
         .keys = {}, .same = std::nullopt},
        {.name = "the namespace alone", .first = keyedItem("1", ns), .second = keyedItem("2", ns), .keys = {},
         .same = std::nullopt},
        {.name = "keys known: the instance's key properties tell them apart", .first = keyedItem("1", ns),
         .second = keyedItem("2", ns), .keys = known, .same = false},
        {.name = "keys known: the same key properties are one instance", .first = keyedItem("1", ""),
         .second = keyedItem("1", ns), .keys = known, .same = true},
        {.name = "keys known: a full key selector set", .first = keyedItem("9", id1 + ns),
         .second = keyedItem("8", ns + id1), .keys = known, .same = true},
        {.name = "keys unknown: any key selector", .first = keyedItem("1", id1), .second = keyedItem("2", id1),
         .keys = {}, .same = true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        xml::DocPtr first = xml::parseDocument(row.first);
        xml::DocPtr second = xml::parseDocument(row.second);
        ASSERT_TRUE(first && second);
        const std::optional<std::string> a = itemIdentity(xml::rootElement(first.get()), row.keys);
        const std::optional<std::string> b = itemIdentity(xml::rootElement(second.get()), row.keys);
        EXPECT_EQ(ItemReference(xml::rootElement(first.get())).identity(row.keys), a) << "the reader's way agrees";
        // An item must have an identity exactly when the row expects a comparison. These two
        // checks also protect the dereferences below.
        ASSERT_EQ(a.has_value(), row.same.has_value());
        ASSERT_EQ(b.has_value(), row.same.has_value());
        if (row.same) {
            EXPECT_EQ(*a == *b, *row.same);
        }
    }
    // A key property missing from the instance leaves nothing to tell it by.
    const std::vector<std::string> twoKeys{"Id", "Missing"};
    // The class is known to need Id and Missing, but the instance has only Id. Half a key could
    // make different instances look alike, so no identity is given.
    xml::DocPtr item = xml::parseDocument(keyedItem("1", ns));
    EXPECT_FALSE(itemIdentity(xml::rootElement(item.get()), keysFor("C", twoKeys)));
    // A reference alone (an EPR enumeration) is named by its resource URI's last segment.
    xml::DocPtr epr = xml::parseDocument(R"(<a:EndpointReference
        xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing"
        xmlns:w="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"><a:Address>x</a:Address>
      <a:ReferenceParameters><w:ResourceURI>urn:c/C</w:ResourceURI><w:SelectorSet>
        <w:Selector Name="Other">o</w:Selector></w:SelectorSet></a:ReferenceParameters></a:EndpointReference>)");
    // The only selector is Other. Without key names it is enough for an identity; with them, class
    // C needs Id, the reference has none, and there is no instance beside it to supply the
    // property.
    EXPECT_TRUE(referenceIdentity(xml::rootElement(epr.get())));
    EXPECT_FALSE(referenceIdentity(xml::rootElement(epr.get()), known)) << "not the key Id";
}

// The same reply as a controller lays it out and as it comes in one line:
// white space between elements is no part of any value.
TEST(ReplyReader, AnIndentedReplyReadsAsTheCompactOne)
{
    const char* indented = R"(<?xml version="1.0" encoding="UTF-8"?>
<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope"
    xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing"
    xmlns:n="http://schemas.xmlsoap.org/ws/2004/09/enumeration"
    xmlns:w="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"
    xmlns:c="http://schemas.dmtf.org/wbem/wscim/1/common">
  <s:Header/>
  <s:Body>
    <n:PullResponse>
      <n:EnumerationContext>
        ctx-1
      </n:EnumerationContext>
      <n:Items>
        <w:Item>
          <p:CIM_BIOSElement xmlns:p="http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_BIOSElement">
            <p:Caption>  Main  BIOS </p:Caption>
            <p:Blank>   </p:Blank>
            <p:ReleaseDate>
              <c:Datetime>2020-08-10T00:00:00Z</c:Datetime>
            </p:ReleaseDate>
            <p:Timeout>
              <c:Interval>PT30S</c:Interval>
            </p:Timeout>
            <p:Owner>
              <a:Address>x</a:Address>
              <a:ReferenceParameters>
                <w:ResourceURI>urn:system</w:ResourceURI>
                <w:SelectorSet>
                  <w:Selector Name="Name">
                    <a:EndpointReference>
                      <a:Address>x</a:Address>
                      <a:ReferenceParameters>
                        <w:ResourceURI>urn:inner</w:ResourceURI>
                        <w:SelectorSet>
                          <w:Selector Name="Id">7</w:Selector>
                        </w:SelectorSet>
                      </a:ReferenceParameters>
                    </a:EndpointReference>
                  </w:Selector>
                </w:SelectorSet>
              </a:ReferenceParameters>
            </p:Owner>
          </p:CIM_BIOSElement>
          <a:EndpointReference>
            <a:Address>x</a:Address>
            <a:ReferenceParameters>
              <w:ResourceURI>urn:bios</w:ResourceURI>
              <w:SelectorSet>
                <w:Selector Name="Name">BIOS 1</w:Selector>
              </w:SelectorSet>
            </a:ReferenceParameters>
          </a:EndpointReference>
        </w:Item>
      </n:Items>
      <n:EndOfSequence/>
    </n:PullResponse>
  </s:Body>
</s:Envelope>)";
    // The same without the white space between elements; a value of blanks
    // alone stays.
    std::string compact = std::regex_replace(indented, std::regex(">\\s+<"), "><");
    // The pattern removes any white space that stands alone between two tags, which also empties
    // the Blank element whose three blanks are its value. They are put back here; were the emptied
    // element not found, replace would throw instead of going on with the wrong text.
    const std::string emptied = "<p:Blank></p:Blank>";
    compact.replace(compact.find(emptied), emptied.size(), "<p:Blank>   </p:Blank>");
    // Makes sure the replacement did its work, since comparing the indented text with itself would
    // prove nothing. The next check makes sure it did not go too far: the blanks in Caption stand
    // beside letters and are not touched.
    ASSERT_NE(compact.find("<p:ReleaseDate><c:Datetime>2020-08-10T00:00:00Z</c:Datetime></p:ReleaseDate>"),
              std::string::npos);
    ASSERT_NE(compact.find("<p:Caption>  Main  BIOS </p:Caption>"), std::string::npos);

    // The document ends when the lambda returns while the instance is used afterwards, so the
    // instance must hold its values itself and not point into the XML.
    auto read = [](const std::string& reply) {
        xml::DocPtr doc = xml::parseDocument(reply);
        EXPECT_TRUE(doc);
        xmlNode* body = bodyOf(doc.get());
        // The line breaks around ctx-1 stand beside text, so they survive in the compact reply
        // too. In both cases they have to be trimmed from the context, unlike the blanks of a
        // property value.
        EXPECT_EQ(enumerationContext(body), "ctx-1");
        EXPECT_NE(findEndOfSequence(body), nullptr);
        return ItemReference(xml::firstElementChild(findItems(body))).instance(nullptr);
    };
    const auto fromIndented = read(indented);
    const auto fromCompact = read(compact);
    ASSERT_TRUE(fromIndented && fromCompact);
    for (const auto* instance : {fromIndented.get(), fromCompact.get()}) {
        // The value sits one level down, in a Datetime or Interval element. The white space around
        // that child must not become part of the string.
        EXPECT_STREQ(text(instance->getProperty("ReleaseDate")), "2020-08-10T00:00:00Z");
        EXPECT_STREQ(text(instance->getProperty("Timeout")), "PT30S");
        EXPECT_STREQ(text(instance->getProperty("Caption")), "  Main  BIOS ") << "a value's own blanks stay";
        // The instance has no Name element; this value comes from the selector of the item's
        // endpoint reference.
        EXPECT_STREQ(text(instance->getProperty("Name")), "BIOS 1");
        EXPECT_STREQ(text(instance->getProperty("Blank")), "   ") << "blanks alone are a value";
        const CMPIData owner = instance->getProperty("Owner");
        ASSERT_EQ(owner.type, CMPI_ref);
        // The nested reference stands on its own line inside the selector, so the white space
        // around it must not turn the key into a string.
        const CMPIData inner = owner.value.ref->getKey("Name");
        ASSERT_EQ(inner.type, CMPI_ref);
        EXPECT_STREQ(text(inner.value.ref->getKey("Id")), "7");
    }
    EXPECT_EQ(fromIndented->getPropertyCount(), fromCompact->getPropertyCount());
    EXPECT_EQ(instancesMatch(fromIndented.get(), fromCompact.get()), 0);
}

// A Get reply has the instance directly under Body, with no Items or Item around it, so the body
// itself is passed as the wrapper. It has no endpoint reference either, hence false.
TEST(ReplyReader, GetReplyWithAPropertyList)
{
    const char* reply = R"(<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope"><s:Body>
      <p:CIM_Fan xmlns:p="urn:fan"><p:DeviceID>F1</p:DeviceID><p:Speed>900</p:Speed></p:CIM_Fan>
      </s:Body></s:Envelope>)";
    xml::DocPtr doc = xml::parseDocument(reply);
    // The list works as a filter: DeviceID is in the reply but not listed, and only Speed is left
    // in the instance.
    const std::vector<std::string> only{"Speed"};
    auto instance = xmlToInstance(&only, bodyOf(doc.get()), false);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->getPropertyCount(), 1u);
    EXPECT_STREQ(text(instance->getProperty("Speed")), "900");
    // A node without a child element holds no instance, and the result is null. The temporary
    // document lives to the end of the whole expression, long enough for the call.
    EXPECT_FALSE(xmlToInstance(nullptr, xml::rootElement(xml::parseDocument("<empty/>").get()), false));
}

// The output element is the one child of Body, and each of its children becomes an argument under
// its local name. A reference, a repeated element and a plain text cover the three kinds of value.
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
    // ReturnValue is read like any other argument and stays text; turning 4096 into a number is
    // left to whoever reads the argument.
    EXPECT_STREQ(text(output->getArg("ReturnValue")), "4096");
    // A missing body is reported as -1 and not followed.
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
    // The Items and EndOfSequence elements may be in either of two namespaces: an enumerate reply
    // carries them under w, a pull reply under n. In the second row three other elements come
    // first, so the search cannot rely on a fixed position.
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
        // The Body element is itself the root of the document here, which is why the root is
        // passed on without a call to bodyOf.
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
    // The declaration holds an external and an internal entity, and the body uses both. The
    // expected outcome is no document at all, not one with the entities left out or filled in.
    const char* entityReply = R"(<?xml version="1.0"?>
<!DOCTYPE s:Envelope [ <!ENTITY secret SYSTEM "file:///etc/passwd"> <!ENTITY big "xxxxxxxx"> ]>
<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope"><s:Body>&secret;&big;</s:Body></s:Envelope>)";
    EXPECT_FALSE(xml::parseDocument(entityReply));
    EXPECT_FALSE(xml::parseDocument("<a><b></a>"));
    EXPECT_FALSE(xml::parseDocument(""));
    // Shows that a small ordinary document is accepted, so the refusals above are not just a
    // parser that refuses everything.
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
    // The field detail is only the beginning of the expected text. For the truncated row that is
    // the line number alone, as the rest is the XML library's own wording, and an empty entry puts
    // no condition on the detail. White space without any element counts as empty and not as badly
    // formed.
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
        // A document is there exactly when no failure is reported, so a caller may test either
        // one.
        EXPECT_EQ(parsed.doc != nullptr, row.failure == xml::ParseFailure::none);
        // The text is cut to the length of the expected beginning. If it is shorter than that, the
        // whole of it is compared and the check fails.
        EXPECT_EQ(parsed.detail.substr(0, row.detail.size()), row.detail);
        // The plain parse function has to accept and refuse the same texts as the reporting one.
        EXPECT_EQ(xml::parseDocument(row.text) != nullptr, row.failure == xml::ParseFailure::none);
    }
}

TEST(ReplyReader, NamesKeepTheirFirstSeenOrderAndRepeatsBecomeArrays)
{
    // Many distinct names with repeats between them: every value lands under
    // its name, in first-seen order.
    std::string instance = "<p:CIM_Wide xmlns:p='urn:wide' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>";
    // The number is large so that the reader has to handle far more names than a small table would
    // hold, with the one repeat only after all of them.
    constexpr int kNames = 3000;
    for (int i = 0; i < kNames; ++i) {
        instance += "<p:N" + std::to_string(i) + ">" + std::to_string(i) + "</p:N" + std::to_string(i) + ">";
    }
    // Three cases follow the distinct names: a second N7, a nil Late, and a Late with text. The
    // repeat adds no property, so the count is 3000 names and Late, 3001 in all.
    instance += "<p:N7>again</p:N7><p:Late xsi:nil='true'/><p:Late>only</p:Late></p:CIM_Wide>";
    // The outer element is needed because xmlToInstance takes the parent of the instance element,
    // not the instance itself.
    xml::DocPtr doc = xml::parseDocument("<w>" + instance + "</w>");
    ASSERT_TRUE(doc);
    auto read = xmlToInstance(nullptr, xml::rootElement(doc.get()), false);
    ASSERT_TRUE(read);
    ASSERT_EQ(read->getPropertyCount(), static_cast<CMPICount>(kNames + 1));
    // Checks the first two positions and the last numbered one. Index 2999 still being N2999 shows
    // that the second N7, which comes later, did not move any name.
    for (int i : {0, 1, 2999}) {
        std::string name;
        const CMPIData data = read->getPropertyAt(static_cast<CMPICount>(i), &name);
        EXPECT_EQ(name, "N" + std::to_string(i));
        EXPECT_STREQ(text(data), std::to_string(i).c_str());
    }
    // Index 1 is the later of the two values, so the array keeps the order in which they stood.
    const CMPIData repeated = read->getProperty("N7");
    ASSERT_EQ(repeated.type, CMPI_string | CMPI_ARRAY);
    EXPECT_STREQ(text(repeated.value.array->getElementAt(1)), "again");
    // A nil first element leaves the only text a single value.
    EXPECT_STREQ(text(read->getProperty("Late")), "only");
}

// Every value of a read instance, path or argument list as one line of
// text: name, type and state codes, then the value (strings quoted, "-" for
// a string without text, arrays in brackets, references with their keys and
// the reference their text names, when they have one).
std::string dumpData(const CMPIData& data, bool withEpr = true);

// Works together with dumpData, which calls back here for a reference inside a value. The result
// looks like urn:w{K=...;}, with " sent as " and the re-read reference after it when the path
// carries reference text.
std::string dumpPath(const CMPIObjectPath& path, bool withEpr = true)
{
    std::string out = path.getClassName().value_or("?") + "{";
    for (CMPICount i = 0; i < path.getKeyCount(); ++i) {
        std::string name;
        const CMPIData data = path.getKeyAt(i, &name);
        out += name + "=" + dumpData(data, withEpr) + ";";
    }
    out += "}";
    if (!withEpr || !path.getEprText()) {
        return out;
    }
    xml::DocPtr epr = xml::parseDocument(*path.getEprText());
    // The reference text is read back into a path instead of being printed, so the dump shows what
    // it names and not how it was written. That path is printed with false, because it may carry
    // reference text too and printing that again would not end.
    CMPIPtr<CMPIObjectPath> named = eprToObjectPath(xml::rootElement(epr.get()));
    return out + " sent as " + (named ? dumpPath(*named, false) : "?");
}

// The first number is the type and the second the state: 5632 is a string, 4352 a reference, 13824
// a string array, and state 512 marks a key. A null reference or array fails its own test and ends
// up as "?" instead of being followed.
std::string dumpData(const CMPIData& data, bool withEpr)
{
    std::string out = std::to_string(data.type) + "/" + std::to_string(data.state) + ":";
    if (data.type == CMPI_string) {
        const char* chars = text(data);
        return out + (chars == nullptr ? "-" : "'" + std::string(chars) + "'");
    }
    if (data.type == CMPI_ref && data.value.ref != nullptr) {
        return out + dumpPath(*data.value.ref, withEpr);
    }
    if ((data.type & CMPI_ARRAY) != 0 && data.value.array != nullptr) {
        out += "[";
        for (CMPICount i = 0; i < data.value.array->getSize(); ++i) {
            out += dumpData(data.value.array->getElementAt(i), withEpr) + ",";
        }
        return out + "]";
    }
    return out + "?";
}

// Instances and argument lists have a method of the same shape for reading by index, and the
// member pointer lets one function serve both. Each value takes one line, which the test of wide
// instances relies on when it splits the dump again.
template <class Values>
std::string dumpValues(const Values& values, CMPIData (Values::*at)(CMPICount, std::string*, CMPIStatus*) const,
                       CMPICount count)
{
    std::string out;
    for (CMPICount i = 0; i < count; ++i) {
        std::string name;
        const CMPIData data = (values.*at)(i, &name, nullptr);
        out += name + "=" + dumpData(data) + "\n";
    }
    return out;
}

// A missing instance is printed as null, so a row that reads nothing shows up as a difference in
// text and does not stop the whole test.
std::string dumpInstance(const CMPIInstance* instance)
{
    if (instance == nullptr) {
        return "null";
    }
    return instance->getObjectPath()->getClassName().value_or("?") + "\n" +
           dumpValues(*instance, &CMPIInstance::getPropertyAt, instance->getPropertyCount());
}

// Texts and references of every shape a peer sends read exactly as they
// always have: escaped and mixed content, CDATA, comments, nil in arrays,
// references with several selectors and a nested reference, embedded
// instances, default and odd namespace prefixes.
TEST(ReplyReader, EveryShapeOfValueReadsAsBefore)
{
    const char* reply = R"(<s:Envelope xmlns:s="http://www.w3.org/2003/05/soap-envelope"
        xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing"
        xmlns:w="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"
        xmlns:i="http://www.w3.org/2001/XMLSchema-instance"><s:Body><w:Items>
      <w:Item><CIM_Odd xmlns="urn:odd/CIM_Odd" xmlns:q="urn:q">
        <Name>a &amp; b &lt;c&gt; &#233;</Name><Mixed>one<q:b>two</q:b>three</Mixed>
        <Data><![CDATA[<raw>]]></Data><Split>x<!-- c -->y</Split><Blank>  </Blank>
        <List>1</List><List i:nil="true"/><List/><List>4</List>
        <Fake q:nil="true">kept</Fake><One i:nil="1"/><Zero i:nil="false">z</Zero>
        <Ref><a:Address>x</a:Address><a:ReferenceParameters><w:ResourceURI>urn:r1 tail</w:ResourceURI>
          <w:SelectorSet><w:Selector Name="K1">v1</w:Selector><w:Selector Name="K&amp;2">v&lt;2</w:Selector>
          <w:Selector Name="">nameless</w:Selector><w:Selector Name="Blank"/></w:SelectorSet>
          </a:ReferenceParameters></Ref>
        <Wrapped><a:EndpointReference><a:Address>x</a:Address><a:ReferenceParameters>
          <w:ResourceURI>urn:w</w:ResourceURI><w:SelectorSet><w:Selector Name="K">v</w:Selector>
          <w:Selector Name="Inner"><a:EndpointReference><a:Address>x</a:Address><a:ReferenceParameters>
            <w:ResourceURI>urn:inner</w:ResourceURI><w:SelectorSet><w:Selector Name="Id">7</w:Selector>
            <w:Selector Name="Other">o</w:Selector></w:SelectorSet></a:ReferenceParameters></a:EndpointReference>
          </w:Selector></w:SelectorSet></a:ReferenceParameters></a:EndpointReference></Wrapped>
        <Both><a:ReferenceParameters><w:ResourceURI>urn:b</w:ResourceURI><w:SelectorSet/></a:ReferenceParameters>
          </Both><Both>text</Both>
        <Embedded><q:CIM_Inner><q:X>1</q:X><q:Y>2</q:Y></q:CIM_Inner></Embedded>
        <i:Prefixed>p</i:Prefixed><q:Name>second</q:Name>
      </CIM_Odd><a:EndpointReference><a:Address>x</a:Address><a:ReferenceParameters>
        <w:ResourceURI>urn:item</w:ResourceURI><w:SelectorSet><w:Selector Name="Id">1</w:Selector>
        </w:SelectorSet></a:ReferenceParameters></a:EndpointReference></w:Item>
      <w:Item><p:CIM_Keyed xmlns:p="urn:keyed"><p:Id>k</p:Id><p:Id2>j</p:Id2></p:CIM_Keyed>
        <a:EndpointReference><a:Address>x</a:Address><a:ReferenceParameters>
        <w:ResourceURI>urn:keyed</w:ResourceURI><w:SelectorSet><w:Selector Name="Id">k1</w:Selector>
        <w:Selector Name="Id2"></w:Selector><w:Selector Name="Sys">s &amp; t</w:Selector>
        <w:Selector Name="Nest"><a:EndpointReference><a:Address>x</a:Address><a:ReferenceParameters>
          <w:ResourceURI>urn:n</w:ResourceURI><w:SelectorSet><w:Selector Name="N">1</w:Selector></w:SelectorSet>
          </a:ReferenceParameters></a:EndpointReference></w:Selector>
        </w:SelectorSet></a:ReferenceParameters></a:EndpointReference></w:Item>
      </w:Items></s:Body></s:Envelope>)";
    xml::DocPtr doc = xml::parseDocument(reply);
    ASSERT_TRUE(doc);
    // The two items are told apart by their place: the first has the many shapes of value, the
    // second the selectors that meet properties of the same name.
    xmlNode* odd = xml::firstElementChild(findItems(bodyOf(doc.get())));
    xmlNode* keyed = xml::nextElementSibling(odd);
    // The names are deliberately not in document order, and Missing is not in the reply. The
    // listed row expects Name, List, Wrapped, so the list picks properties but does not order
    // them, and an unknown name adds nothing.
    const std::vector<std::string> some{"List", "Wrapped", "Name", "Missing"};
    auto output = CMNewArgs();
    ASSERT_EQ(xmlToMethodOutput(*output, odd), 0);
    // The instance's values; method output reads the same element alike.
    const std::string values =
        "Name=13824/0:[5632/0:'a & b <c> \xC3\xA9',5632/0:'second',]\n"
        "Mixed=5632/0:'onetwothree'\n"
        "Data=5632/0:'<raw>'\n"
        "Split=5632/0:'xy'\n"
        "Blank=5632/0:'  '\n"
        "List=13824/0:[5632/0:'1',5632/0:-,5632/0:'4',]\n"
        "Fake=5632/0:'kept'\n"
        "Zero=5632/0:'z'\n"
        "Ref=4352/0:urn:r1{K1=5632/512:'v1';K&2=5632/512:'v<2';=5632/512:'nameless';Blank=5632/512:-;}\n"
        "Wrapped=4352/0:urn:w{K=5632/512:'v';Inner=4352/512:urn:inner{Id=5632/512:'7';Other=5632/512:'o';}"
        " sent as urn:inner{Id=5632/512:'7';Other=5632/512:'o';};}"
        " sent as urn:w{K=5632/512:'v';Inner=4352/512:urn:inner{Id=5632/512:'7';Other=5632/512:'o';};}\n"
        "Both=5632/0:'text'\n"
        "Embedded=5632/0:'12'\n"
        "Prefixed=5632/0:'p'\n";
    // The instance in the second item has Id k and Id2 j, but its selectors say k1 and nothing.
    // The expected keys follow the selectors, and the properties of the instance are replaced with
    // them, even where the selector is empty. Sys and Nest exist only as selectors and come after
    // the others.
    const std::string keys =
        "Id=5632/512:'k1';Id2=5632/512:-;Sys=5632/512:'s & t';Nest=4352/512:urn:n{N=5632/512:'1';}";
    struct Row {
        const char* name;
        std::string read;
        std::string expected;
    };
    // Several rules show in these texts. The nil entry of List is left out while the empty one
    // stays, giving 1, no text, 4. Only nil in the schema instance namespace counts, so Fake keeps
    // its text, and One with nil="1" vanishes. Both, a reference and then a text, is read as the
    // text alone. Name and q:Name share one property, since the prefix is ignored.
    const Row rows[] = {
        {.name = "instance",
         .read = dumpInstance(xmlToInstance(nullptr, odd, false).get()),
         .expected = "urn:odd/CIM_Odd\n" + values},
        {.name = "listed",
         .read = dumpInstance(xmlToInstance(&some, odd, false).get()),
         .expected = "urn:odd/CIM_Odd\n"
                     "Name=13824/0:[5632/0:'a & b <c> \xC3\xA9',5632/0:'second',]\n"
                     "List=13824/0:[5632/0:'1',5632/0:-,5632/0:'4',]\n" +
                     values.substr(values.find("Wrapped="), values.find("Both=") - values.find("Wrapped="))},
        {.name = "arguments",
         .read = dumpValues(*output, &CMPIArgs::getArgAt, output->getArgCount()),
         .expected = values},
        {.name = "item keys",
         .read = dumpInstance(xmlToInstance(nullptr, keyed, true).get()),
         .expected = "urn:keyed\nId=5632/512:'k1'\nId2=5632/512:-\nSys=5632/512:'s & t'\n"
                     "Nest=4352/512:urn:n{N=5632/512:'1';} sent as urn:n{N=5632/512:'1';}\n"},
        {.name = "item path",
         .read = dumpPath(*eprToObjectPath(xml::findChild(keyed, wsns::kAddressing, "EndpointReference"))),
         .expected = "urn:keyed{" + keys + " sent as urn:n{N=5632/512:'1';};} sent as urn:keyed{" + keys + ";}"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.read, row.expected);
    }
}

// Instances of many children are read as distinct names first and, at a
// repeated name, again the general way (the way method output is read): both
// ways give the same values wherever the repeat is, a nil one included.
TEST(ReplyReader, WideInstancesReadAsTheGeneralWay)
{
    // Twenty children, F0 to F19, each with its number as text, make the instance wide and put
    // distance between a name and its repeat.
    std::string filler;
    for (int i = 0; i < 20; ++i) {
        filler += "<p:F" + std::to_string(i) + ">" + std::to_string(i) + "</p:F" + std::to_string(i) + ">";
    }
    const std::string ref = "<a:Address>x</a:Address><a:ReferenceParameters><w:ResourceURI>urn:r</w:ResourceURI>"
                            "<w:SelectorSet><w:Selector Name='K'>v</w:Selector></w:SelectorSet>"
                            "</a:ReferenceParameters>";
    // One child of each kind besides plain text: empty, nil, a bare reference, mixed content, a
    // wrapped reference and escaped characters.
    const std::string shapes = "<p:Empty/><p:Nil i:nil='true'/><p:Ref>" + ref +
                               "</p:Ref><p:Mixed>a<p:b>b</p:b>c</p:Mixed><p:Wrapped><a:EndpointReference>" + ref +
                               "</a:EndpointReference></p:Wrapped><p:Esc>&lt;&amp;</p:Esc>";
    struct Row {
        const char* name;
        std::string children;
        // The empty default lets a row leave the list out, and an empty list means that all names
        // are wanted.
        std::vector<std::string> listed{};
    };
    // Rows differ in where the repeat stands and what kind of value it meets. In the two rows with
    // listed names the repeated one is first F3, which is not listed and must not matter, and then
    // F17, which is listed and must become an array.
    const Row rows[] = {
        {.name = "all distinct", .children = filler + shapes},
        {.name = "a text, later a nil of its name", .children = "<p:T>x</p:T>" + filler + "<p:T i:nil='1'/>"},
        {.name = "a nil, later a text of its name", .children = "<p:T i:nil='1'/>" + filler + "<p:T>x</p:T>"},
        {.name = "a reference, later a text of its name", .children = shapes + filler + "<p:Ref>text</p:Ref>"},
        {.name = "a repeat at the start", .children = "<p:F0>a</p:F0>" + filler + shapes},
        {.name = "a repeat at the end", .children = filler + shapes + "<p:F19>b</p:F19>"},
        {.name = "listed names, an unlisted one repeated",
         .children = filler + shapes + "<p:F3>b</p:F3>",
         .listed = {"F2", "Nil", "Ref", "Mixed", "F17"}},
        {.name = "listed names, a listed one repeated",
         .children = filler + shapes + "<p:F17>b</p:F17>",
         .listed = {"F2", "Nil", "Ref", "Mixed", "F17"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string reply =
            "<w:Item xmlns:a='http://schemas.xmlsoap.org/ws/2004/08/addressing' "
            "xmlns:w='http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd' "
            "xmlns:i='http://www.w3.org/2001/XMLSchema-instance'><p:CIM_Wide xmlns:p='urn:wide'>" +
            row.children + "</p:CIM_Wide></w:Item>";
        xml::DocPtr doc = xml::parseDocument(reply);
        ASSERT_TRUE(doc);
        const xmlNode* item = xml::rootElement(doc.get());
        auto output = CMNewArgs();
        ASSERT_EQ(xmlToMethodOutput(*output, item), 0);
        // The general way's values, those of listed names alone when listed.
        std::string expected;
        // The expected text is made from the method output of the same element, so no values are
        // written out by hand. Splitting at line ends works because none of the values in the rows
        // contains one.
        std::istringstream lines(dumpValues(*output, &CMPIArgs::getArgAt, output->getArgCount()));
        for (std::string line; std::getline(lines, line);) {
            // Cut at the first equals sign, which ends the name; those inside a reference's keys
            // come later in the line.
            const std::string name = line.substr(0, line.find('='));
            if (row.listed.empty() || std::find(row.listed.begin(), row.listed.end(), name) != row.listed.end()) {
                expected += line + "\n";
            }
        }
        // The address of the list is passed even when the list is empty, and the result must then
        // hold every property, just as with a null pointer.
        auto instance = xmlToInstance(&row.listed, item, false);
        ASSERT_TRUE(instance);
        EXPECT_EQ(dumpValues(*instance, &CMPIInstance::getPropertyAt, instance->getPropertyCount()), expected);
    }
}

// The fixture's live() is what the test reads at its end. A class of its own gives the test its
// suite name, as TEST_F takes the suite from the fixture class.
class WideInstanceLifetime : public LiveObjectsTest {};

// The strings of a wide instance live in the instance's own room: replacing
// one, copying the instance and releasing it before its copy end every
// string exactly once (the fixture counts them) and leave the copy readable.
TEST_F(WideInstanceLifetime, StringsEndWithTheirInstance)
{
    std::string instance = "<p:CIM_Wide xmlns:p='urn:wide'>";
    // Every value has text of its own, "value 0" to "value 199", so a string that ended up under
    // the wrong name would be noticed.
    for (int i = 0; i < 200; ++i) {
        instance += "<p:N" + std::to_string(i) + ">value " + std::to_string(i) + "</p:N" + std::to_string(i) + ">";
    }
    xml::DocPtr doc = xml::parseDocument("<w>" + instance + "</p:CIM_Wide></w>");
    ASSERT_TRUE(doc);
    auto read = xmlToInstance(nullptr, xml::rootElement(doc.get()), false);
    ASSERT_TRUE(read);
    CMPIValue replaced;
    replaced.chars = "replaced";
    // The replacement comes before the copy is made, so the copy has to take over a string set
    // later along with those read from the XML.
    ASSERT_EQ(read->setProperty("N3", &replaced, CMPI_chars).rc, CMPI_RC_OK);
    auto copy = read->clone();
    ASSERT_TRUE(copy);
    // The original goes first on purpose: the checks that follow read the copy, which may not lean
    // on anything the original owned.
    read.reset();
    EXPECT_STREQ(text(copy->getProperty("N3")), "replaced");
    EXPECT_STREQ(text(copy->getProperty("N199")), "value 199");
    EXPECT_EQ(copy->getPropertyCount(), 200u);
    copy.reset();
    // Counted only after both instances are released; with either one still alive the count could
    // not be zero.
    EXPECT_EQ(live(), 0);
}

// A reference nested in another (a property's wrapped reference, a
// selector's reference) belongs to that one: the item's keys come from the
// item's own endpoint reference, and a reference property is sent back as
// itself.
TEST(ReplyReader, NestedReferencesStayWithTheirOwner)
{
    // Three references stand inside the item before its own: the wrapped one, the bare one, and
    // the one in a selector of the bare one. Each has another class and another key value, so a
    // mix-up shows in the dump.
    const char* reply = R"(<w:Item xmlns:a="http://schemas.xmlsoap.org/ws/2004/08/addressing"
        xmlns:w="http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd"><p:CIM_Link xmlns:p="urn:link">
        <p:Wrapped><a:EndpointReference><a:Address>x</a:Address><a:ReferenceParameters>
          <w:ResourceURI>urn:other</w:ResourceURI><w:SelectorSet><w:Selector Name="Other">9</w:Selector>
          </w:SelectorSet></a:ReferenceParameters></a:EndpointReference></p:Wrapped>
        <p:Bare><a:Address>x</a:Address><a:ReferenceParameters><w:ResourceURI>urn:bare</w:ResourceURI>
          <w:SelectorSet><w:Selector Name="Id">2</w:Selector><w:Selector Name="Part"><a:EndpointReference>
            <a:Address>x</a:Address><a:ReferenceParameters><w:ResourceURI>urn:part</w:ResourceURI>
            <w:SelectorSet><w:Selector Name="P">3</w:Selector></w:SelectorSet></a:ReferenceParameters>
          </a:EndpointReference></w:Selector></w:SelectorSet></a:ReferenceParameters></p:Bare>
      </p:CIM_Link><a:EndpointReference><a:Address>x</a:Address><a:ReferenceParameters>
        <w:ResourceURI>urn:link</w:ResourceURI><w:SelectorSet><w:Selector Name="Id">1</w:Selector>
        </w:SelectorSet></a:ReferenceParameters></a:EndpointReference></w:Item>)";
    xml::DocPtr doc = xml::parseDocument(reply);
    ASSERT_TRUE(doc);
    auto instance = xmlToInstance(nullptr, xml::rootElement(doc.get()), true);
    ASSERT_TRUE(instance);
    // The single key is Id with 1, from the last reference in the item. Other with 9 or Id with 2
    // here would mean that a property's reference had been taken for the item's.
    EXPECT_EQ(dumpPath(*instance->getObjectPath()), "urn:link{Id=5632/512:'1';}");
    const CMPIData bare = instance->getProperty("Bare");
    ASSERT_EQ(bare.type, CMPI_ref);
    // The bare property has no EndpointReference element of its own, yet it can be turned into
    // reference text for sending. That text is parsed again below, so the comparison is by class
    // and keys and not by spelling.
    const std::optional<std::string> sent = objectPathToEpr(*bare.value.ref);
    ASSERT_TRUE(sent);
    xml::DocPtr sentDoc = xml::parseDocument(*sent);
    CMPIPtr<CMPIObjectPath> named = eprToObjectPath(xml::rootElement(sentDoc.get()));
    ASSERT_TRUE(named);
    // Passes false because only the keys matter here; the reference text of the re-read path would
    // otherwise be added to the dump.
    EXPECT_EQ(dumpPath(*named, false), "urn:bare{Id=5632/512:'2';Part=4352/512:urn:part{P=5632/512:'3';};}");
}

TEST(ReplyReader, InstancesMatchComparesStringsByIndex)
{
    // Builds an instance with the properties P0, P1 and so on, one for each value in order, so two
    // instances made from lists of equal length have the same names and can differ only in their
    // values.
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
    // Serves as the left side of every comparison. The other instances are temporaries that live
    // until the end of their own statement, which is long enough for the call.
    auto a = make({"x", "y"});
    EXPECT_EQ(instancesMatch(a.get(), make({"x", "y"}).get()), 0);
    EXPECT_EQ(instancesMatch(a.get(), make({"x", "z"}).get()), -1);
    // Fewer properties are a difference even though the ones present are equal; without a check of
    // the count, {"x"} would pass as a match for {"x", "y"}.
    EXPECT_EQ(instancesMatch(a.get(), make({"x"}).get()), -1);
    // A null instance on the right is answered with -1, like any other difference.
    EXPECT_EQ(instancesMatch(a.get(), nullptr), -1);
}

}  // namespace
}  // namespace pelk
