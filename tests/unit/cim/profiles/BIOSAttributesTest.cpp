// BIOS element and attribute records over the desktop fixture: each kind of
// attribute keeps the properties it has, the element record lists every
// attribute, and the records are made from the enumerations alone.
#include "cim/profiles/BIOSAttributes.h"
#include "cim/core/SecondaryRead.h"

#include "BIOSTestSupport.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pelk {
namespace {

using testing::attributeNamed;
using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

using Texts = std::vector<std::string>;

// One record type serves all kinds of BIOS attribute, so the fields of the other kinds must be
// absent. The cases go through an enumeration, an integer, a string, a password and an ordered
// list.
TEST(BIOSAttributesTest, EachKindKeepsItsOwnProperties)
{
    auto client = clientOf(desktopRoot());
    const BIOSAttributeInfo enumeration = makeBIOSAttributeInfo(attributeNamed(client.get(), "BootMode"));
    EXPECT_EQ(enumeration.InstanceID, "DASHSIM:BIOSAttribute:BootMode");
    // The current value is a list even when there is a single value, because an ordered list needs
    // several.
    EXPECT_EQ(enumeration.CurrentValue, Texts{"UEFI"});
    EXPECT_EQ(enumeration.PossibleValues, (Texts{"UEFI", "Legacy"}));
    // The value has to be present and false; an absent optional would not compare equal to false.
    EXPECT_EQ(enumeration.IsReadOnly, false);
    EXPECT_FALSE(enumeration.PendingValue.has_value()) << "a null list is absent";
    // Tests presence, not value: a bound of 0 would count as present and fail here.
    EXPECT_FALSE(enumeration.LowerBound || enumeration.UpperBound || enumeration.MinLength || enumeration.MaxLength);
    EXPECT_FALSE(enumeration.StringType || enumeration.StringTypeText || enumeration.IsSet ||
                 enumeration.PasswordEncoding || enumeration.PasswordEncodingText);

    const BIOSAttributeInfo integer = makeBIOSAttributeInfo(attributeNamed(client.get(), "BootDelay"));
    // Zero is a real bound and must not be lost as if it were absent.
    EXPECT_EQ(integer.LowerBound, 0U);
    EXPECT_EQ(integer.UpperBound, 10U);
    EXPECT_FALSE(integer.PossibleValues.has_value());

    const BIOSAttributeInfo text = makeBIOSAttributeInfo(attributeNamed(client.get(), "AssetTag"));
    EXPECT_EQ(text.MinLength, 0U);
    EXPECT_EQ(text.MaxLength, 16U);
    // The code and its text are both kept: 2 reads "ASCII".
    EXPECT_EQ(text.StringType, 2U);
    EXPECT_EQ(text.StringTypeText, "ASCII");

    const BIOSAttributeInfo password = makeBIOSAttributeInfo(attributeNamed(client.get(), "AdminPassword"));
    // False is a value here too, and is told apart from the absent field of the other kinds.
    EXPECT_EQ(password.IsSet, false);
    EXPECT_EQ(password.PasswordEncodingText, "ascii");
    // A password's record shows no current value, while its encoding and length limits are still
    // given.
    EXPECT_FALSE(password.CurrentValue.has_value());
    EXPECT_FALSE(password.StringType.has_value());

    // This attribute's name contains a space, so it has to match as a whole.
    const BIOSAttributeInfo order = makeBIOSAttributeInfo(attributeNamed(client.get(), "Boot Order"));
    EXPECT_EQ(order.IsOrderedList, true);
    EXPECT_EQ(order.CurrentValue->size(), 4U);
}

// The class declaration and the rows are changed together, so the flag arrives as a text that
// cannot be read as a boolean.
TEST(BIOSAttributesTest, UnreadablePropertyLeavesOnlyItsOwnFieldAbsent)
{
    Json::Value root = desktopRoot();
    // A value the controller sends in a form that is no boolean.
    root["classes"]["CIM_BIOSPassword"]["properties"]["IsSet"] = "string";
    // Each password row is changed, so the result does not depend on which one is looked up.
    for (Json::Value& row : rows(root, "CIM_BIOSPassword")) {
        row["IsSet"] = "maybe";
    }
    auto client = clientOf(root);
    const BIOSAttributeInfo password = makeBIOSAttributeInfo(attributeNamed(client.get(), "AdminPassword"));
    // The unreadable flag is left absent without an exception, and the checks below show that the
    // rest of the same instance is still read.
    EXPECT_FALSE(password.IsSet.has_value());
    EXPECT_EQ(password.MaxLength, 32U);
    EXPECT_EQ(password.PasswordEncoding, 2U);
    EXPECT_EQ(password.AttributeName, "AdminPassword");
}

// The attributes are joined to the element with one enumeration for the element class and one for
// the attribute class, however many attributes there are.
TEST(BIOSAttributesTest, ElementRecordListsEveryAttributeWithTwoEnumerations)
{
    auto client = clientOf(desktopRoot());
    // The expected number is taken from the repository, so the test still holds when attributes
    // are added to the fixture. The count takes in the instances of the derived kinds.
    const std::size_t attributes = client->repository().instancesOf("root/cimv2", "CIM_BIOSAttribute").size();
    // Empties the request log so that only the collector's own requests are counted below.
    client->clearRequests();
    const auto elements = collectBIOSElementInfo(client.get());
    ASSERT_TRUE(elements.has_value());
    ASSERT_EQ(elements->size(), 1U);
    const BIOSElementInfo& element = elements->front();
    EXPECT_EQ(element.Name, "System BIOS");
    EXPECT_EQ(element.SoftwareElementStateText, "Running");
    // The address is shown in decimal: 983040 is 15 * 65536, or F0000 in hexadecimal.
    EXPECT_EQ(element.LoadedStartingAddressText, "983040");
    ASSERT_TRUE(element.attributes.has_value());
    EXPECT_EQ(element.attributes->size(), attributes);
    EXPECT_TRUE(std::any_of(element.attributes->begin(), element.attributes->end(),
                            [](const BIOSAttributeInfo& info) { return info.IsSet.has_value(); }))
        << "the password attribute keeps its kind's properties";
    // The kind-specific properties come from the enumerated instances: no
    // request per property and attribute.
    EXPECT_EQ(client->requests().size(), 2U);
    // The total is two and both are enumerations, which leaves no room for a single get or
    // association walk.
    EXPECT_EQ(client->countOf("Enumerate"), 2U);
}

// The element record and the plain attribute list report the same conditions differently. Without
// attributes the record's field is absent but the list is empty; on a failed read the element
// collector throws or logs, while the list collector gives an empty optional.
TEST(BIOSAttributesTest, MissingAttributesAndFailedEnumerations)
{
    Json::Value root = desktopRoot();
    // These four classes together hold the attributes; the enumeration of their base class finds
    // nothing once all are empty.
    for (const char* kind : {"CIM_BIOSEnumeration", "CIM_BIOSString", "CIM_BIOSInteger", "CIM_BIOSPassword"}) {
        rows(root, kind) = Json::Value(Json::arrayValue);
    }
    auto client = clientOf(root);
    auto elements = collectBIOSElementInfo(client.get());
    ASSERT_TRUE(elements.has_value());
    ASSERT_EQ(elements->size(), 1U);
    EXPECT_FALSE(elements->front().attributes.has_value()) << "no attributes is absent, not empty";
    EXPECT_EQ(collectBIOSAttributeInfo(client.get())->size(), 0U);

    auto failing = clientOf(desktopRoot());
    failing->addFault("CIM_BIOSAttribute", "Enumerate");
    // No log is in scope here, so the failed second enumeration ends the whole call.
    EXPECT_THROW(collectBIOSElementInfo(failing.get()), ECIMError);
    {
        // The element is still shown, and the attributes it could not read are said.
        FailedReadLog log;
        // The same call on the same client no longer throws, because a FailedReadLog is alive
        // around it. The failure goes into that log, and the enclosing block ends its effect
        // before the calls that follow.
        elements = collectBIOSElementInfo(failing.get());
        ASSERT_TRUE(elements.has_value());
        EXPECT_FALSE(elements->front().attributes.has_value());
        // One entry for the one failed enumeration, not one per attribute.
        ASSERT_EQ(log.take().size(), 1U);
    }
    EXPECT_FALSE(collectBIOSAttributeInfo(failing.get()).has_value());
    // Now the element class fails as well. Without elements there is nothing to show, so the
    // result is an empty optional and not an exception.
    failing->addFault("CIM_BIOSElement", "Enumerate");
    EXPECT_FALSE(collectBIOSElementInfo(failing.get()).has_value());
}

// The listing takes its client from the object it is given, so one built from a bare object path
// is refused with a logic error.
TEST(BIOSAttributesTest, ListingNeedsAClient)
{
    CIM_BIOSAttribute unbound{CCIMInstance(CCIMObjectPath("root/cimv2", "CIM_BIOSAttribute"))};
    EXPECT_THROW(listBIOSAttributes(unbound), std::logic_error);
    auto client = clientOf(desktopRoot());
    // An element serves as the starting object as well as an attribute does, and every attribute
    // in the repository is listed from it.
    const auto listed = listBIOSAttributes(*testing::firstBIOSElement(client.get()));
    EXPECT_EQ(listed.size(), client->repository().instancesOf("root/cimv2", "CIM_BIOSAttribute").size());
}

}  // namespace
}  // namespace pelk
