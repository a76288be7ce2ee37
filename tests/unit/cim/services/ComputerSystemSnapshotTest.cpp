// The computer system's snapshot: its own properties with their texts, read
// from the held instance without a request.
#include "PowerTestSupport.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::desktopRoot;
using testing::rows;

// Lays the given properties over the desktop's system row and returns the snapshot read from it.
// When requests is not null, it receives the number of requests made while the snapshot was taken.
CIM_ComputerSystemSnapshot snapshotWith(const Json::Value& properties, std::size_t* requests = nullptr)
{
    Json::Value root = desktopRoot();
    // Declares the property in the fixture's class table, so that a row may carry it as a string.
    root["classes"]["CIM_EnabledLogicalElement"]["properties"]["OtherEnabledState"] = "string";
    Json::Value& system = rows(root, "CIM_ComputerSystem")[0];
    // A property given here replaces the fixture's value whole, arrays included. An empty object
    // has no members and leaves the desktop as it is.
    for (const auto& name : properties.getMemberNames()) {
        system[name] = properties[name];
    }
    auto client = testing::clientOf(root);
    auto handle = testing::systemNamed(*client, "DASH-DESKTOP-01");
    // Building the client and finding the system are not part of the count; only what snapshot()
    // sends is.
    client->clearRequests();
    auto snapshot = handle->snapshot();
    if (requests != nullptr) {
        *requests = client->requests().size();
    }
    // Returned by value, since the client and the handle end with this function.
    return snapshot;
}

TEST(ComputerSystemSnapshotTest, DesktopPropertiesAndTexts)
{
    // Starts at a number that is not expected, so the 0 below proves that the helper wrote the
    // count.
    std::size_t requests = 99;
    const auto snapshot = snapshotWith(Json::Value(Json::objectValue), &requests);
    EXPECT_EQ(requests, 0U);
    EXPECT_EQ(snapshot.Name, "DASH-DESKTOP-01");
    EXPECT_EQ(snapshot.ElementName, "Office desktop 01");
    EXPECT_EQ(snapshot.PrimaryOwnerName, "IT department");
    EXPECT_EQ(snapshot.DedicatedTexts, (std::vector<std::string>{"Desktop"}));
    EXPECT_EQ(snapshot.ResetCapabilityText, "Enabled");
    EXPECT_EQ(snapshot.EnabledStateText, "Enabled");
    EXPECT_EQ(snapshot.RequestedStateText, "Not Applicable");
    // An absent property gives an unset optional, and for a list of codes the list of texts is
    // unset along with it.
    EXPECT_FALSE(snapshot.PrimaryOwnerContact.has_value());
    EXPECT_FALSE(snapshot.PowerManagementCapabilitiesTexts.has_value());
}

TEST(ComputerSystemSnapshotTest, OtherEnabledStateOnlyForCodeOne)
{
    struct Row {
        const char* name;
        int enabledState;
        bool withOther;
        const char* text;
    };
    const std::vector<Row> cases = {
        {"1 with other text", 1, true, "Custom"},
        {"1 without other text", 1, false, "Other"},
        {"2 with other text", 2, true, "Enabled"},
    };
    for (const Row& row : cases) {
        SCOPED_TRACE(row.name);
        Json::Value properties;
        properties["EnabledState"] = row.enabledState;
        // The row without other text sets the property to null instead of leaving it out. Code 1
        // then falls back to the map's own "Other", while code 2 ignores the free text even when
        // there is one.
        properties["OtherEnabledState"] = row.withOther ? Json::Value("Custom") : Json::Value();
        EXPECT_EQ(snapshotWith(properties).EnabledStateText, row.text);
    }
}

TEST(ComputerSystemSnapshotTest, UnnamedCodesGivePresentEmptyTexts)
{
    Json::Value properties;
    properties["ResetCapability"] = 6;
    properties["Dedicated"] = Json::Value(Json::arrayValue);
    // One code from each kind of range: 0 and 32 are named, 100 has no text, 200 and 40000 are
    // reserved. The empty text keeps its place, so the third text still belongs to the third code.
    for (int code : {0, 32, 100, 200, 40000}) {
        properties["Dedicated"].append(code);
    }
    const auto snapshot = snapshotWith(properties);
    // Fatal, because the next line dereferences the optional. It also separates a present empty
    // text from an unset one, which is the point of code 6 here.
    ASSERT_TRUE(snapshot.ResetCapabilityText.has_value());
    EXPECT_EQ(*snapshot.ResetCapabilityText, "");
    EXPECT_EQ(snapshot.DedicatedTexts,
              (std::vector<std::string>{"Not Dedicated", "Desktop", "", "DMTF Reserved", "Vendor Reserved"}));
}

}  // namespace
}  // namespace pelk
