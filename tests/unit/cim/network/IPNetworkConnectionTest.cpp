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

// Fields from two sources meet in one record here: ID, Name and EnabledStateText belong to the
// connection itself, while the address origin, domain name and flag texts come from setting data
// reached through association walks.
TEST(IPNetworkConnectionTest, DesktopConnectionWithItsSettings)
{
    auto client = clientOf(desktopRoot());
    auto records = collectIPNetworkConnectionInfo(client.get());
    ASSERT_TRUE(records.has_value());
    // An assertion that stops the test, since front() below is undefined on an empty list.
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
    // Must be checked before the second half of the test, which sends more requests through the
    // same client and would raise the count.
    EXPECT_EQ(client->countOf("Associators"), 4U) << "one walk per kind of setting data";

    // The same connection is read a second time as a single object taken from a cursor. No client
    // is passed to the reader, as the connection object carries the one it was enumerated with.
    auto cursor = CIM_IPNetworkConnection::enumerate(client.get());
    const IPNetworkConnectionInfo shown = readIPNetworkConnectionInfo(getIPNetworkConnection(cursor));
    // The list path and the single-object path have to agree; optionals compare equal only when
    // both are absent or both hold the same value.
    EXPECT_EQ(shown.VendorClassIdentifier, info.VendorClassIdentifier);
    EXPECT_EQ(shown.AddressOrigin, info.AddressOrigin);
}

// With its links to setting data gone, a connection still gives a record: the joined fields are
// absent optionals, not empty texts, and the call neither fails nor drops the connection.
TEST(IPNetworkConnectionTest, ConnectionWithoutSettingData)
{
    Json::Value root = desktopRoot();
    // The rows to keep are gathered in a new array, so nothing is removed from the one being
    // iterated.
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& link : rows(root, "CIM_ElementSettingData")) {
        // Only links that start at an IP connection are left out. The setting data instances stay
        // in the fixture, so a reader that took them without following links would fail the checks
        // below.
        if (link["ManagedElement"]["class"] != "CIM_IPNetworkConnection") {
            kept.append(link);
        }
    }
    // rows() gives a reference into root, so this assignment changes the fixture the client is
    // then built from.
    rows(root, "CIM_ElementSettingData") = kept;
    // The temporary client lives until the end of this statement, so the records must hold their
    // values and not read from it later.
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

// Three kinds of failure are told apart: a refused Associators call is made good through
// AssociatorNames, a refusal of both throws, and a failed enumeration of the connections gives an
// empty optional.
TEST(IPNetworkConnectionTest, NamesFallbackAndARefusedWalk)
{
    auto client = clientOf(desktopRoot());
    client->addFault("CIM_ElementSettingData", "Associators");
    auto records = collectIPNetworkConnectionInfo(client.get());
    ASSERT_TRUE(records.has_value());
    // Values from setting data still arrive, so the fallback fetches the instances behind the
    // names and not just their paths.
    EXPECT_EQ(records->front().RequestedHostname, "desktop01");
    EXPECT_EQ(records->front().AddressOriginText, "DHCP");
    // One names walk for each of the four kinds of setting data: the fallback is taken per kind
    // and not once for the whole record.
    EXPECT_EQ(client->countOf("AssociatorNames"), 4U);

    // The earlier fault stays in force on this client, so now both ways to the setting data are
    // refused.
    client->addFault("CIM_ElementSettingData", "AssociatorNames");
    EXPECT_THROW(collectIPNetworkConnectionInfo(client.get()), EPELKError) << "no partial list";

    // A fresh client has none of the faults above, which leaves the enumeration as the sole cause
    // of the result.
    auto failed = clientOf(desktopRoot());
    failed->addFault("CIM_IPNetworkConnection", "Enumerate");
    EXPECT_FALSE(collectIPNetworkConnectionInfo(failed.get()).has_value());
}

// Setting data is read here by class, straight from firstSettingDataSnapshot, on a fixture whose
// links and DHCP values were changed first. The order of the links decides which instance is the
// first of its kind.
TEST(IPNetworkConnectionTest, SettingDataRecords)
{
    Json::Value root = desktopRoot();
    Json::Value& dhcp = rows(root, "CIM_DHCPSettingData")[0];
    // The declared type is changed together with the value, so the lease time arrives as the text
    // "86400" and has to be turned into the number 86400.
    root["classes"]["CIM_DHCPSettingData"]["properties"]["RequestedLeaseTime"] = "string";
    dhcp["RequestedLeaseTime"] = "86400";
    // An empty array is not the same as no property: the texts made from it must be a present,
    // empty list.
    dhcp["RequiredOptions"] = Json::Value(Json::arrayValue);
    // The DHCP settings linked ahead of the plain IP assignment: the first
    // IP assignment the walk returns is then the DHCP one, read as such.
    Json::Value links(Json::arrayValue);
    // Links to DHCP settings go into one array and the others into this one. Appending it
    // afterwards puts the DHCP links in front and keeps the order within each group.
    Json::Value rest(Json::arrayValue);
    for (const Json::Value& link : rows(root, "CIM_ElementSettingData")) {
        (link["SettingData"]["class"] == "CIM_DHCPSettingData" ? links : rest).append(link);
    }
    for (const Json::Value& link : rest) {
        links.append(link);
    }
    // Replaced only now, after both loops are done, because the first of them iterates this very
    // array.
    rows(root, "CIM_ElementSettingData") = links;
    auto client = clientOf(root);
    auto cursor = CIM_IPNetworkConnection::enumerate(client.get());
    const CIM_IPNetworkConnection connection = getIPNetworkConnection(cursor);

    auto settings = firstSettingDataSnapshot<CIM_DHCPSettingData>(client.get(), connection, {});
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(settings->RequestedLeaseTime, 86400U) << "a decimal text";
    // The outer parentheses keep the commas inside the braces from being taken as separators of
    // the macro's arguments.
    EXPECT_EQ(settings->RequestedOptionsTexts,
              (std::vector<std::string>{"Subnet Mask", "Domain Name Server", "Lease Time"}));
    EXPECT_EQ(settings->RequiredOptionsTexts, std::vector<std::string>{}) << "present and empty";
    EXPECT_EQ(settings->AddressOriginText, "DHCP");

    // Asking for the wider class accepts the DHCP settings too, and as their link now comes first
    // they are the ones returned. The InstanceID below shows which instance was picked.
    auto assignment = firstSettingDataSnapshot<CIM_IPAssignmentSettingData>(client.get(), connection, {});
    ASSERT_TRUE(assignment.has_value());
    EXPECT_EQ(assignment->InstanceID, "DASHSIM:DHCPSettings:NIC0");
    EXPECT_EQ(assignment->AddressOriginText, "DHCP");

    // The same links give another instance when asked for the DNS class, so links to other kinds
    // are passed over wherever they stand.
    auto dns = firstSettingDataSnapshot<CIM_DNSSettingData>(client.get(), connection, {});
    ASSERT_TRUE(dns.has_value());
    EXPECT_EQ(dns->AddressOriginText, "Not Applicable");
    EXPECT_EQ(dns->DHCPOptionsToUseTexts, (std::vector<std::string>{"Domain Name Server", "Domain Name"}));
    EXPECT_EQ(dns->DNSServerAddresses, std::vector<std::string>{"127.0.0.53"});
}

// Reading a record needs association walks, hence a client. An object without one must be refused
// with a logic error, not turned into a record that looks as if it had no setting data.
TEST(IPNetworkConnectionTest, ConnectionObjectWithoutClient)
{
    auto client = clientOf(desktopRoot());
    auto cursor = CIM_IPNetworkConnection::enumerate(client.get());
    // Built from the bare instance, which carries the properties but not the client of the cursor.
    const CIM_IPNetworkConnection detached(getIPNetworkConnection(cursor).instance());
    EXPECT_THROW(readIPNetworkConnectionInfo(detached), std::logic_error);
}

}  // namespace
}  // namespace pelk
