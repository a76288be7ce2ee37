// The XML of an embedded instance as a method argument carries it: every
// property, arrays as one repeated element per element.
#include "XmlTestSupport.h"

#include "wsman/CIMArrayBuilders.h"
#include "wsman/PelkError.h"
#include "wsman/cmpi/CMPIArgs.h"
#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIInstance.h"
#include "wsman/cmpi/CMPIObjectPath.h"
#include "wsman/cmpi/CMPIString.h"
#include "wsman/soap/WsManAddressing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

namespace pelk {
namespace {

// Checks the XML made from embedded instances when they are passed as method arguments. The
// helpers fill a CMPIInstance with strings and arrays; instanceToXml then renders one instance,
// and argsToRequestProperties renders an argument list into the properties of a RequestOptions.
// Expected and actual XML both pass through canonicalXml before they are compared, so the tests
// compare that form and not the raw strings. This URI serves as class name and as the namespace
// expected on the Instance element.
const std::string kPrivilegeUri = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/CIM_Privilege";

// An ASSERT in a void helper leaves only the helper, so a failure here is recorded but the calling
// test goes on. The same holds for the two array helpers.
void setString(CMPIInstance& instance, const char* name, const char* text)
{
    CMPIValue value;
    value.chars = text;
    ASSERT_EQ(instance.setProperty(name, &value, CMPI_chars).rc, CMPI_RC_OK);
}

// The array starts with no elements and grows by one for each value, so an empty list still sets a
// property, one whose array has size 0.
void setUint16Array(CMPIInstance& instance, const char* name, std::initializer_list<std::uint16_t> elements)
{
    CMPIPtr<CMPIArray> array = CMNewArray(0, CMPI_uint16);
    for (std::uint16_t element : elements) {
        CMPIValue value;
        value.uint16 = element;
        ASSERT_EQ(array->appendElement(&value, CMPI_uint16).rc, CMPI_RC_OK);
    }
    CMPIValue value;
    // The value only borrows the array. The local CMPIPtr gives up its hold when the helper
    // returns, and the tests read the property after that.
    value.array = array.get();
    ASSERT_EQ(instance.setProperty(name, &value, CMPI_uint16 | CMPI_ARRAY).rc, CMPI_RC_OK);
}

// Elements are handed over as CMPI_chars although the array is declared as CMPI_string, so
// appendElement has to accept plain characters for a string array.
void setStringArray(CMPIInstance& instance, const char* name, std::initializer_list<const char*> elements)
{
    CMPIPtr<CMPIArray> array = CMNewArray(0, CMPI_string);
    for (const char* element : elements) {
        CMPIValue value;
        value.chars = element;
        ASSERT_EQ(array->appendElement(&value, CMPI_chars).rc, CMPI_RC_OK);
    }
    CMPIValue value;
    value.array = array.get();
    ASSERT_EQ(instance.setProperty(name, &value, CMPI_string | CMPI_ARRAY).rc, CMPI_RC_OK);
}

// Covers order, repeats and emptiness together: 5, 6, 7 become three Activities elements in that
// order, and the second "*" is kept even though it equals the first.
TEST(InstanceXml, ArraysAreRepeatedElementsInElementOrder)
{
    auto path = CMNewObjectPath("root/cimv2", kPrivilegeUri.c_str());
    auto instance = CMNewInstance(path.get());
    setString(*instance, "ElementName", "Operator rights");
    setUint16Array(*instance, "Activities", {5, 6, 7});
    setStringArray(*instance, "ActivityQualifiers", {"*", "read", "*"});
    // An array without elements leaves no trace in the XML: the expected text goes straight from
    // ActivityQualifiers to PrivilegeGranted.
    setUint16Array(*instance, "QualifierFormats", {});
    setString(*instance, "PrivilegeGranted", "true");

    const std::optional<std::string> text = instanceToXml(*instance);
    ASSERT_TRUE(text);
    const std::string expected = "<p:Instance xmlns:p=\"" + kPrivilegeUri + "\">"
                                 "<p:ElementName>Operator rights</p:ElementName>"
                                 "<p:Activities>5</p:Activities><p:Activities>6</p:Activities>"
                                 "<p:Activities>7</p:Activities>"
                                 "<p:ActivityQualifiers>*</p:ActivityQualifiers>"
                                 "<p:ActivityQualifiers>read</p:ActivityQualifiers>"
                                 "<p:ActivityQualifiers>*</p:ActivityQualifiers>"
                                 "<p:PrivilegeGranted>true</p:PrivilegeGranted>"
                                 "</p:Instance>";
    EXPECT_EQ(test::canonicalXml(*text), test::canonicalXml(expected));
}

// An array of embedded instances is one argument holding every instance; the
// request carries it as one embedded element per instance, each with all of
// its array elements.
TEST(InstanceXml, InstanceArrayArgumentIsOneEmbeddedElementPerInstance)
{
    std::vector<CCIMInstance> privileges;
    for (const char* name : {"first", "second"}) {
        auto path = CMNewObjectPath("root/cimv2", kPrivilegeUri.c_str());
        CMPIPtr<CMPIInstance> instance = CMNewInstance(path.get());
        setString(*instance, "ElementName", name);
        setUint16Array(*instance, "Activities", {5, 6});
        // release() ends the CMPIPtr's claim, so leaving the loop body does not drop the instance
        // that the CCIMInstance in the vector now refers to.
        privileges.emplace_back(instance.release(), true);
    }
    const CCIMArray array = makeInstanceArray(privileges);
    auto args = CMNewArgs();
    CMPIValue value;
    // Borrowed from the CCIMArray above, which stays alive to the end of the test and so outlasts
    // the argument list's use of it.
    value.array = array.array();
    ASSERT_EQ(args->addArg("Privileges", &value, CMPI_instance | CMPI_ARRAY).rc, CMPI_RC_OK);
    // Two instances must still count as one argument; the split into two values happens later, in
    // argsToRequestProperties.
    ASSERT_EQ(args->getArgCount(nullptr), 1u);

    RequestOptions options;
    argsToRequestProperties(*args, options);
    ASSERT_EQ(options.properties.entries().size(), 1u);
    const auto& [name, values] = options.properties.entries().front();
    EXPECT_EQ(name, "Privileges");
    // The size is asserted before the loop so that every index is known to have an expected name:
    // 0 is "first" and 1 is "second".
    ASSERT_EQ(values.size(), 2u);
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(values[i].text);
        // The value is an element and not plain characters, and isXml is what records that
        // difference.
        EXPECT_TRUE(values[i].isXml);
        const std::string expected = "<p:Instance xmlns:p=\"" + kPrivilegeUri + "\">"
                                     "<p:ElementName>" + std::string(i == 0 ? "first" : "second") +
                                     "</p:ElementName><p:Activities>5</p:Activities>"
                                     "<p:Activities>6</p:Activities></p:Instance>";
        EXPECT_EQ(test::canonicalXml(*values[i].text), test::canonicalXml(expected));
    }
}

TEST(InstanceXml, InstanceArrayRefusesAnEmptyHandle)
{
    // A handle around a null instance is refused with an exception when the array is built, so an
    // array with a hole in it never reaches the request.
    EXPECT_THROW(makeInstanceArray({CCIMInstance(nullptr, false)}), ECIMError);
}

}  // namespace
}  // namespace pelk
