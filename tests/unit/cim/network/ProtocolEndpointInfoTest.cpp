// The endpoint records over the desktop fixture: one enumeration per class,
// the flags' "Yes"/"No" texts, a sparse instance, and a failed enumeration
// told apart from an empty one.
#include "cim/network/ProtocolEndpointInfo.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

// The five collectors run in turn on one client. Each turns its class's instances into records in
// the order of the enumeration, with codes and flags also given as texts.
TEST(ProtocolEndpointInfoTest, DesktopEndpoints)
{
    auto client = clientOf(desktopRoot());
    auto dhcp = collectDHCPProtocolEndpointInfo(client.get());
    ASSERT_TRUE(dhcp.has_value());
    // Stops on another size before front() is used.
    ASSERT_EQ(dhcp->size(), 2U) << "the wired and the Wi-Fi port's";
    EXPECT_EQ(dhcp->front().ClientStateText, "Bound");
    EXPECT_EQ(dhcp->front().ProtocolIFTypeText, "DHCPv4 client") << "the Other rule";
    EXPECT_EQ(dhcp->front().OptionsReceivedTexts,
              (std::vector<std::string>{"Subnet Mask", "Domain Name Server", "Lease Time"}));
    EXPECT_EQ(dhcp->front().LeaseTime, 86400U);
    // Counts the requests of every kind, and must stay ahead of the other collectors, which add
    // their own to the same client.
    EXPECT_EQ(client->requests().size(), 1U);

    auto dns = collectDNSProtocolEndpointInfo(client.get());
    ASSERT_TRUE(dns.has_value());
    const DNSProtocolEndpointInfo& resolver = dns->front();
    EXPECT_EQ(resolver.Hostname, "desktop01");
    // A flag that is false gives "No"; only an absent flag, such as BroadcastResetSupported below,
    // gives no text.
    EXPECT_EQ(resolver.AppendParentSuffixesText, "No") << "false is a value";
    EXPECT_EQ(resolver.AppendPrimarySuffixesText, "Yes");
    EXPECT_EQ(resolver.DHCPOptionsToUseTexts, (std::vector<std::string>{"Domain Name Server", "Host Name"}));
    EXPECT_FALSE(resolver.BroadcastResetSupportedText.has_value());

    auto ip = collectIPProtocolEndpointInfo(client.get());
    ASSERT_TRUE(ip.has_value());
    // One IPv4 and one IPv6 endpoint, so front() and back() below are different records.
    ASSERT_EQ(ip->size(), 2U);
    EXPECT_EQ(ip->front().IPv4Address, "127.0.0.1");
    EXPECT_EQ(ip->front().AddressOriginText, "DHCP");
    EXPECT_EQ(ip->front().ProtocolIFTypeText, "IPv4");
    // An IPv4 endpoint leaves the IPv6 address absent and does not fill it with an empty text.
    EXPECT_FALSE(ip->front().IPv6Address.has_value());
    EXPECT_EQ(ip->back().IPv6AddressTypeText, "Link Local Unicast");
    EXPECT_EQ(ip->back().IPv6SubnetPrefixLength, 64);

    auto ssh = collectSSHProtocolEndpointInfo(client.get());
    ASSERT_TRUE(ssh.has_value());
    EXPECT_EQ(ssh->front().KeepAliveText, "Yes");
    EXPECT_EQ(ssh->front().CompressionText, "No");
    // The codes are mapped one by one in order, and a reserved code keeps its place in the list
    // instead of being left out.
    EXPECT_EQ(ssh->front().EnabledEncryptionAlgorithmsTexts, (std::vector<std::string>{"DES3", "Vendor Reserved"}));
    // This is 2 to the power 40, too large for 32 bits: cut down to them it would read 0, so the
    // check shows that the full 64-bit value comes through.
    EXPECT_EQ(ssh->front().Generation, 1099511627776U);

    auto telnet = collectTelnetProtocolEndpointInfo(client.get());
    ASSERT_TRUE(telnet.has_value());
    EXPECT_EQ(telnet->front().TerminalModeText, "VT100");
    EXPECT_EQ(telnet->front().IdleTimeout, 600U);
}

// Properties the instance lacks and flags sent as text must affect only their own fields; the
// record is still made.
TEST(ProtocolEndpointInfoTest, SparseInstanceAndOddFlags)
{
    Json::Value root = desktopRoot();
    Json::Value& dns = rows(root, "CIM_DNSProtocolEndpoint")[0];
    // Removed from the instance alone. The class still declares them, as with a managed system
    // that leaves out what it has no value for.
    for (const char* name : {"Hostname", "DHCPOptionsToUse", "AppendPrimarySuffixes", "DNSSuffixesToAppend",
                             "DomainName", "RegisterThisConnectionsAddress", "ElementName", "EnabledState"}) {
        dns.removeMember(name);
    }
    dns["AppendParentSuffixes"] = "FALSE";
    // Neither true nor false: such a flag gives no value and no text, and must not be taken for
    // "No".
    dns["UseSuffixWhenRegistering"] = "maybe";
    // The two flags are declared as strings to go with the text values set above.
    root["classes"]["CIM_DNSProtocolEndpoint"]["properties"]["AppendParentSuffixes"] = "string";
    root["classes"]["CIM_DNSProtocolEndpoint"]["properties"]["UseSuffixWhenRegistering"] = "string";
    auto records = collectDNSProtocolEndpointInfo(clientOf(root).get());
    ASSERT_TRUE(records.has_value());
    const DNSProtocolEndpointInfo& info = records->front();
    EXPECT_EQ(info.AppendParentSuffixesText, "No") << "FALSE in capitals";
    EXPECT_FALSE(info.UseSuffixWhenRegistering.has_value());
    EXPECT_FALSE(info.UseSuffixWhenRegisteringText.has_value());
    // With no list of codes there is no list of texts, as opposed to an empty one.
    EXPECT_FALSE(info.DHCPOptionsToUseTexts.has_value());
    EXPECT_FALSE(info.AppendPrimarySuffixesText.has_value());
    EXPECT_FALSE(info.EnabledStateText.has_value());
    EXPECT_EQ(info.Name, "DNS-NIC0") << "the keys stay";
}

// The result has three forms: an empty optional when the enumeration fails, an empty list when
// there are no instances, and otherwise the records.
TEST(ProtocolEndpointInfoTest, FailedEnumerationIsToldApartFromAnEmptyOne)
{
    auto client = clientOf(desktopRoot());
    client->addFault("CIM_TelnetProtocolEndpoint", "Enumerate");
    EXPECT_FALSE(collectTelnetProtocolEndpointInfo(client.get()).has_value());
    Json::Value root = desktopRoot();
    // The class is still there but has no rows, so the enumeration succeeds and finds nothing.
    rows(root, "CIM_DHCPProtocolEndpoint") = Json::Value(Json::arrayValue);
    auto none = collectDHCPProtocolEndpointInfo(clientOf(root).get());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace pelk
