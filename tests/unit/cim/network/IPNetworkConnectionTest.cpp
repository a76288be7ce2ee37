// IP network connections joined with their first setting data of each kind:
// over the desktop fixture, without setting data, through the names fallback,
// and with a walk the managed system refuses.
#include "cim/network/IPNetworkConnectionInfo.h"

#include "PowerTestSupport.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

TEST(IPNetworkConnectionTest, DesktopConnectionWithItsSettings)
{
    auto client = clientOf(desktopRoot());
    auto records = collectIPNetworkConnectionInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1U);
    const IPNetworkConnectionInfo& info = records->front();
    EXPECT_EQ(info.ID, "NIC0-IPv4");
    EXPECT_EQ(info.Name, "IPConnection-NIC0");
    EXPECT_EQ(info.EnabledStateText, "Enabled");
    EXPECT_EQ(info.AddressOriginText, "DHCP") << "the plain IP assignment, linked first";
    EXPECT_EQ(info.ProtocolIFTypeText, "IPv4");
    EXPECT_EQ(info.DomainName, "office.example");
    EXPECT_EQ(info.UseSuffixWhenRegisteringText, "Yes");
    EXPECT_EQ(info.RegisterThisConnectionsAddressText, "No");
    EXPECT_EQ(info.ClientIdentifier, "01:00:50:56:9A:1B:2C");
    EXPECT_EQ(client->countOf("Associators"), 4U) << "one walk per kind of setting data";

    auto cursor = CIM_IPNetworkConnection::enumerate(client.get());
    const IPNetworkConnectionInfo shown = readIPNetworkConnectionInfo(getIPNetworkConnection(cursor));
    EXPECT_EQ(shown.VendorClassIdentifier, info.VendorClassIdentifier);
    EXPECT_EQ(shown.AddressOrigin, info.AddressOrigin);
}

TEST(IPNetworkConnectionTest, ConnectionWithoutSettingData)
{
    Json::Value root = desktopRoot();
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& link : rows(root, "CIM_ElementSettingData")) {
        if (link["ManagedElement"]["class"] != "CIM_IPNetworkConnection") {
            kept.append(link);
        }
    }
    rows(root, "CIM_ElementSettingData") = kept;
    auto records = collectIPNetworkConnectionInfo(clientOf(root).get());
    ASSERT_TRUE(records.has_value());
    const IPNetworkConnectionInfo& info = records->front();
    EXPECT_FALSE(info.AddressOrigin.has_value());
    EXPECT_FALSE(info.ProtocolIFTypeText.has_value());
    EXPECT_FALSE(info.DomainName.has_value());
    EXPECT_FALSE(info.UseSuffixWhenRegisteringText.has_value());
    EXPECT_FALSE(info.RequestedIPv4Address.has_value());
    EXPECT_EQ(info.ID, "NIC0-IPv4");
}

TEST(IPNetworkConnectionTest, NamesFallbackAndARefusedWalk)
{
    auto client = clientOf(desktopRoot());
    client->addFault("CIM_ElementSettingData", "Associators");
    auto records = collectIPNetworkConnectionInfo(client.get());
    ASSERT_TRUE(records.has_value());
    EXPECT_EQ(records->front().RequestedHostname, "desktop01");
    EXPECT_EQ(records->front().AddressOriginText, "DHCP");
    EXPECT_EQ(client->countOf("AssociatorNames"), 4U);

    client->addFault("CIM_ElementSettingData", "AssociatorNames");
    EXPECT_THROW(collectIPNetworkConnectionInfo(client.get()), EPELKError) << "no partial list";

    auto failed = clientOf(desktopRoot());
    failed->addFault("CIM_IPNetworkConnection", "Enumerate");
    EXPECT_FALSE(collectIPNetworkConnectionInfo(failed.get()).has_value());
}

TEST(IPNetworkConnectionTest, ConnectionObjectWithoutClient)
{
    auto client = clientOf(desktopRoot());
    auto cursor = CIM_IPNetworkConnection::enumerate(client.get());
    const CIM_IPNetworkConnection detached(getIPNetworkConnection(cursor).instance());
    EXPECT_THROW(readIPNetworkConnectionInfo(detached), std::logic_error);
}

}  // namespace
}  // namespace pelk
