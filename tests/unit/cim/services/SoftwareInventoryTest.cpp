// Software records with their derived texts, the installation service and
// capabilities records, and which software an installation service updates.
#include "cim/services/SoftwareInstallation.h"
#include "cim/services/SoftwareInventory.h"

#include "PowerTestSupport.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::rows;

// Checks the software identity lists, the installation service lookup and the records of the
// service and its capabilities against an in-memory system. The tests take the desktop fixture as
// a JSON tree, some of them edit its class declarations and rows, and clientOf turns the tree into
// a client that the functions under test query. Faults added to a client make chosen operations
// fail, which shows whether a failure shortens a list or throws. The helpers reduce results to
// InstanceID texts in list order, with "" for a missing one, so that both list forms compare with
// one constant.
std::vector<std::string> instanceIds(const std::vector<CIMHandle<CIM_SoftwareIdentity>>& software)
{
    std::vector<std::string> ids;
    for (const auto& handle : software) {
        ids.push_back(handle->readStringProperty("InstanceID").value_or(""));
    }
    return ids;
}

// The same reduction for records, which already hold the value as a member and need no property
// read.
std::vector<std::string> instanceIds(const std::vector<SoftwareRecord>& records)
{
    std::vector<std::string> ids;
    for (const auto& record : records) {
        ids.push_back(record.InstanceID.value_or(""));
    }
    return ids;
}

// Starts from an explicit array value, so even an empty list would be a JSON array and not null.
Json::Value codes(std::initializer_list<int> values)
{
    Json::Value list(Json::arrayValue);
    for (int value : values) {
        list.append(value);
    }
    return list;
}

// Json's operator[] inserts what is missing, so this also works for a class or property the
// fixture does not declare yet. The tests call it before clientOf builds the client from the tree.
void declare(Json::Value& root, const char* className, const char* property, const char* type)
{
    root["classes"][className]["properties"][property] = type;
}

// The order counts, because vectors compare element by element. The fixture has five software
// identities; the one left out here is the one that must not be reported as updatable.
const std::vector<std::string> kUpdatable = {"DASHSIM:BIOS", "DASHSIM:SoftwareIdentity:Firmware0",
                                             "DASHSIM:SoftwareIdentity:Firmware1",
                                             "DASHSIM:SoftwareIdentity:Application0"};

TEST(SoftwareInventoryTest, RecordTexts)
{
    Json::Value root = testing::desktopRoot();
    declare(root, "CIM_SoftwareIdentity", "ExtendedResourceType", "uint16");
    declare(root, "CIM_SoftwareIdentity", "OtherExtendedResourceTypeDescription", "string");
    declare(root, "CIM_SoftwareIdentity", "IsLargeBuildNumber", "boolean");
    declare(root, "CIM_SoftwareIdentity", "TargetOSTypes", "uint16[]");
    Json::Value& identities = rows(root, "CIM_SoftwareIdentity");
    // Code 1 hands over to the free description, so the text becomes "Capsule". The second row has
    // code 5, which has a text of its own, and its description must not show up.
    identities[0]["ExtendedResourceType"] = 1;
    identities[0]["OtherExtendedResourceTypeDescription"] = "Capsule";
    identities[0]["IsLargeBuildNumber"] = false;
    // One code from each part of the table: 10 is named, 14 lies in the DMTF range and 40000 in
    // the vendor range.
    identities[0]["Classifications"] = codes({10, 14, 40000});
    // Only 36 has a text here. The other two codes must still give an empty text each, so that the
    // texts stay in step with the codes by index.
    identities[0]["TargetOSTypes"] = codes({36, 112, 200});
    identities[1]["ExtendedResourceType"] = 5;
    identities[1]["OtherExtendedResourceTypeDescription"] = "Ignored";
    // A row without the property must give no text at all, which differs from the "False" of a
    // property that is present and false. IsLargeBuildNumber is likewise never set on this row.
    identities[1].removeMember("IsEntity");
    auto client = testing::clientOf(root);

    const auto records = listSoftwareRecords(client.get());
    // Asserted rather than expected, because the lines below dereference the result and index into
    // it.
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 5u);
    const SoftwareRecord& first = (*records)[0];
    EXPECT_EQ(first.ExtendedResourceTypeText, "Capsule");
    EXPECT_EQ(first.IsLargeBuildNumberText, "False");
    EXPECT_EQ(first.IsEntityText, "True");
    EXPECT_EQ(first.ClassificationsTexts, (std::vector<std::string>{"Firmware", "DMTF Reserved", "Vendor Reserved"}));
    EXPECT_EQ(first.TargetOSTypesTexts, (std::vector<std::string>{"LINUX", "", ""}));
    const SoftwareRecord& second = (*records)[1];
    EXPECT_EQ(second.ExtendedResourceTypeText, "Windows MSI");
    EXPECT_FALSE(second.IsEntityText);
    EXPECT_FALSE(second.IsLargeBuildNumberText);
}

TEST(SoftwareInventoryTest, OnlySoftwareWithAServiceAndCapabilitiesIsUpdatable)
{
    auto client = testing::clientOf(testing::desktopRoot());
    EXPECT_EQ(instanceIds(listUpdatableSoftware(client.get())), kUpdatable);
    const auto records = listUpdatableSoftwareRecords(client.get());
    ASSERT_TRUE(records);
    EXPECT_EQ(instanceIds(*records), kUpdatable);

    // A system that refuses the associators request still answers by names.
    client->addFault("CIM_ServiceAffectsElement", "Associators");
    EXPECT_EQ(instanceIds(listUpdatableSoftware(client.get())), kUpdatable);

    // A service the system does not have by its name leaves the elements
    // out of the updatable software; a fetch that failed fails the list.
    auto absent = testing::clientOf(testing::desktopRoot());
    absent->addFault("CIM_ServiceAffectsElement", "Associators");
    // With the associators refused, the service is fetched by its name, and this fault kind makes
    // that fetch say the service is not there. The list is then present but empty, not absent.
    absent->addFault("CIM_SoftwareInstallationService", "Get", testing::FaultKind::destinationUnreachable);
    const auto partial = listUpdatableSoftwareRecords(absent.get());
    ASSERT_TRUE(partial);
    EXPECT_TRUE(partial->empty());
    // This client still carries the associators fault from above, so the lookup goes by names and
    // meets the failing fetch. The default fault kind counts as an error, unlike the one used on
    // the other client.
    client->addFault("CIM_SoftwareInstallationService", "Get");
    EXPECT_THROW(listUpdatableSoftware(client.get()), ECIMError);
    EXPECT_THROW(listUpdatableSoftwareRecords(client.get()), ECIMError);
}

TEST(SoftwareInventoryTest, AServiceWithoutCapabilitiesIsFoundButDoesNotCount)
{
    Json::Value root = testing::desktopRoot();
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& row : rows(root, "CIM_ElementCapabilities")) {
        // Only the links to the installation capabilities are dropped. The capabilities rows
        // themselves stay, so the lookup has to follow links and not merely find an instance of
        // the class.
        if (row["Capabilities"]["class"] != "CIM_SoftwareInstallationServiceCapabilities") {
            kept.append(row);
        }
    }
    rows(root, "CIM_ElementCapabilities") = kept;
    auto client = testing::clientOf(root);
    auto cursor = CIM_SoftwareIdentity::enumerate(client.get());
    CIM_SoftwareIdentity bios = getSoftwareIdentity(cursor);
    // Both objects start without a native instance and are filled by the lookup. That makes it
    // visible how far it got: the service is set although the answer is false, and the
    // capabilities still hold null.
    CIM_SoftwareInstallationService service(CCIMInstance(nullptr, false));
    CIM_SoftwareInstallationServiceCapabilities capabilities(CCIMInstance(nullptr, false));
    EXPECT_FALSE(findInstallationServiceForSoftware(bios, service, capabilities));
    EXPECT_EQ(service.readStringProperty("Name"), "SoftwareInstallationService");
    EXPECT_EQ(capabilities.instance().native(), nullptr);
}

TEST(SoftwareInventoryTest, ServiceAndCapabilitiesRecords)
{
    Json::Value root = testing::desktopRoot();
    // Declared on the base class, while the value is set on a row of the service class that
    // inherits from it.
    declare(root, "CIM_EnabledLogicalElement", "OtherEnabledState", "string");
    declare(root, "CIM_SoftwareInstallationService", "Started", "boolean");
    declare(root, "CIM_SoftwareInstallationServiceCapabilities", "SupportedExtendedResourceTypes", "uint16[]");
    Json::Value& service = rows(root, "CIM_SoftwareInstallationService")[0];
    // As with the resource type, code 1 takes its text from the accompanying description, here
    // "Paused".
    service["EnabledState"] = 1;
    service["OtherEnabledState"] = "Paused";
    service["Started"] = true;
    Json::Value& capabilities = rows(root, "CIM_SoftwareInstallationServiceCapabilities")[0];
    capabilities["SupportedAsynchronousActions"] = codes({5, 6});
    // Four outcomes in one list: 1 has no text, 8 is named, 9 is the first code tried in the DMTF
    // range and 40000 is in the vendor range, which this table words as "Vendor Specific".
    capabilities["SupportedURISchemes"] = codes({1, 8, 9, 40000});
    capabilities["SupportedExtendedResourceTypes"] = codes({11, 12, 32768});
    auto client = testing::clientOf(root);

    const auto services = listSoftwareInstallationServiceInfo(client.get());
    ASSERT_TRUE(services);
    ASSERT_EQ(services->size(), 1u);
    EXPECT_EQ((*services)[0].EnabledStateText, "Paused");
    EXPECT_EQ((*services)[0].StartedText, "True");
    const auto offers = listSoftwareInstallationServiceCapabilitiesInfo(client.get());
    ASSERT_TRUE(offers);
    ASSERT_EQ(offers->size(), 1u);
    const SoftwareInstallationServiceCapabilitiesInfo& offer = (*offers)[0];
    EXPECT_EQ(offer.SupportedAsynchronousActionsTexts, (std::vector<std::string>{"Install from URI", ""}));
    EXPECT_EQ(offer.SupportedURISchemesTexts, (std::vector<std::string>{"", "tftp", "DMTF Reserved", "Vendor Specific"}));
    EXPECT_EQ(offer.SupportedExtendedResourceTypesTexts,
              (std::vector<std::string>{"HP Smart Component", "DMTF Reserved", "Vendor Reserved"}));
    // This value and the install options come from the fixture as it stands; the test sets
    // neither.
    EXPECT_EQ(offer.CanAddToCollection, false);
    EXPECT_EQ(offer.SupportedInstallOptionsTexts, (std::vector<std::string>{"Defer target/system reset", "Install"}));
}

}  // namespace
}  // namespace pelk
