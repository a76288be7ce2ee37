// Port records over the desktop fixture and variations of it: the bit-rate,
// byte and type texts, and the Wi-Fi data that only the port's own endpoint
// and radio give (the fixture lists a spare radio and a guest profile first).
#include "cim/network/EthernetPortInfo.h"
#include "cim/network/NetworkPortInfo.h"
#include "cim/network/WiFiEndpointKeys.h"
#include "cim/network/WiFiPortInfo.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

// Drops the association rows of `className` that lead to `partClass`.
void dropLinks(Json::Value& root, const char* className, const char* role, const char* partClass)
{
    // Rows are copied to a new array and not erased in place, which would disturb the loop over
    // them.
    Json::Value kept(Json::arrayValue);
    for (const Json::Value& row : rows(root, className)) {
        // The role names the end of the association to look at, such as PartComponent or
        // SettingData. Only the class at that end is compared, so the links to every instance of
        // that class go, whichever element they start from.
        if (row[role]["class"].asString() != partClass) {
            kept.append(row);
        }
    }
    rows(root, className) = kept;
}

// Shared by the Wi-Fi port and network port tests, since both kinds of record carry the same
// connection data and have to agree on it.
void expectOwnWiFiData(const WiFiConnectionInfo& info)
{
    EXPECT_EQ(info.SSID, "Office-5G");
    EXPECT_EQ(info.AuthenticationMethodText, "WPA2 PSK");
    EXPECT_EQ(info.EncryptionMethodText, "CCMP");
    EXPECT_EQ(info.BSSTypeText, "Infrastructure");
    EXPECT_EQ(info.Channel, 36);
    // Channel and frequency belong together: in the 5 GHz band the centre is 5000 + 5 * 36 = 5180
    // MHz, so values mixed from two radios would show.
    EXPECT_EQ(info.Frequency, 5180U);
    EXPECT_EQ(info.FrequencyText, "5180 MHz") << "the radio reports MHz";
    EXPECT_EQ(info.SignalStrengthText, "70%");
}

// The counterpart for ports that must show no connection data at all.
void expectNoWiFiData(const WiFiConnectionInfo& info)
{
    // The optionals are tested for presence, not content, so even an empty text or a zero would
    // fail here.
    EXPECT_FALSE(info.SSID || info.AuthenticationMethodText || info.EncryptionMethodText || info.BSSTypeText);
    EXPECT_FALSE(info.Channel || info.FrequencyText || info.SignalStrengthText);
}

// The wired port's record is made from the enumeration alone, with the numeric properties also
// given as texts with units.
TEST(PortInfoTest, EthernetPortTexts)
{
    auto client = clientOf(desktopRoot());
    auto records = collectEthernetPortInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1U);
    const EthernetPortInfo& nic = records->front();
    EXPECT_EQ(nic.DeviceID, "NIC0");
    // Speeds carry three decimals and a unit chosen by size: this one is shown in Gbps, while the
    // Wi-Fi port's 866.700 stays in Mbps.
    EXPECT_EQ(nic.SpeedText, "1.000 Gbps");
    EXPECT_EQ(nic.PortTypeText, "1000BaseT");
    EXPECT_EQ(nic.LinkTechnologyText, "Ethernet");
    EXPECT_EQ(nic.SupportedMaximumTransmissionUnitText, "9000 bytes");
    EXPECT_EQ(nic.CapabilitiesTexts, (std::vector<std::string>{"AlertOnLan", "WakeOnLan", "LLDP"}));
    // Pins down the cost: no association is walked for a wired port.
    EXPECT_EQ(client->countOf("Associators"), 0U);
}

// The radio and settings have to be reached through the port's links; taking the first instance of
// each class would give the spare radio and the guest profile.
TEST(PortInfoTest, WiFiPortShowsItsOwnRadioAndSettings)
{
    auto records = collectWiFiPortInfo(clientOf(desktopRoot()).get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1U);
    const WiFiPortInfo& wlan = records->front();
    EXPECT_EQ(wlan.DeviceID, "WLAN0");
    EXPECT_EQ(wlan.PortTypeText, "802.11ac (Wi-Fi 5)");
    EXPECT_EQ(wlan.SpeedText, "866.700 Mbps");
    EXPECT_EQ(wlan.SupportedMaximumTransmissionUnitText, "2304 bytes");
    expectOwnWiFiData(wlan);
}

// The general port list holds wired and wireless ports together, and the Wi-Fi fields are filled
// for the wireless one only.
TEST(PortInfoTest, NetworkPortsCarryWiFiDataOnlyForWirelessLan)
{
    auto records = collectNetworkPortInfo(clientOf(desktopRoot()).get());
    ASSERT_TRUE(records.has_value());
    // Stops the test on another size, as the checks below rely on the positions: the wired port
    // first, then the wireless one.
    ASSERT_EQ(records->size(), 2U);
    const NetworkPortInfo& nic = records->at(0);
    EXPECT_EQ(nic.DeviceID, "NIC0");
    // The Ethernet record gives "1000BaseT" for this same NIC0; here its type code goes through
    // the general map instead.
    EXPECT_EQ(nic.PortTypeText, "DMTF Reserved") << "the general map for a wired port";
    expectNoWiFiData(nic);
    const NetworkPortInfo& wlan = records->at(1);
    EXPECT_EQ(wlan.PortTypeText, "802.11ac (Wi-Fi 5)");
    expectOwnWiFiData(wlan);
}

// The links are cut in two steps. The radio and the endpoint settings are independent sources, so
// losing one must leave the fields of the other in place.
TEST(PortInfoTest, APortWithoutItsOwnRadioOrSettingsShowsNone)
{
    Json::Value root = desktopRoot();
    // The radio instances themselves remain; only the links to them are gone.
    dropLinks(root, "CIM_ConcreteComponent", "PartComponent", "CIM_WiFiRadio");
    auto settingsOnly = collectWiFiPortInfo(clientOf(root).get());
    EXPECT_EQ(settingsOnly->front().SSID, "Office-5G");
    EXPECT_FALSE(settingsOnly->front().Channel.has_value()) << "the spare radio is not this port's";
    EXPECT_FALSE(settingsOnly->front().FrequencyText.has_value());
    // Applied to the same root, so the next client has neither radio links nor settings links.
    dropLinks(root, "CIM_ElementSettingData", "SettingData", "CIM_WiFiEndpointSettings");
    auto client = clientOf(root);
    auto cursor = CIM_NetworkPort::enumerate(client.get());
    // Steps over the wired port, which is enumerated first; the DeviceID check below confirms the
    // position.
    cursor.next();
    // Reads one port as an object in place of the whole list, so the rule is checked on this path
    // as well.
    const NetworkPortInfo wlan = getNetworkPortInfo(CIM_NetworkPort::fromObject(getNetworkPort(cursor)));
    EXPECT_EQ(wlan.DeviceID, "WLAN0");
    expectNoWiFiData(wlan);
}

// PortType 1 means the text comes from OtherNetworkPortType in the Wi-Fi port's record, but not in
// the network port's. The two records also differ in whether the link technology matters.
TEST(PortInfoTest, OtherTypesAndTheWirelessPortTypeRule)
{
    Json::Value root = desktopRoot();
    Json::Value& wlan = rows(root, "CIM_WiFiPort")[0];
    wlan["PortType"] = 1;
    wlan["OtherNetworkPortType"] = "802.11ah";
    // Code 2 is "Ethernet" in the link technology map, so this Wi-Fi port does not present itself
    // as wireless.
    wlan["LinkTechnology"] = 2;
    auto client = clientOf(root);
    // Copied out, because the list is a temporary that is gone after this statement.
    const WiFiPortInfo wifi = collectWiFiPortInfo(client.get())->front();
    EXPECT_EQ(wifi.PortTypeText, "802.11ah");
    SCOPED_TRACE("a Wi-Fi port needs no wireless link technology");
    expectOwnWiFiData(wifi);
    // Code 11 is "Wireless LAN". PortType 1 and its other text stay as set above, so the two
    // records are compared on the same type data.
    rows(root, "CIM_WiFiPort")[0]["LinkTechnology"] = 11;
    const NetworkPortInfo port = collectNetworkPortInfo(clientOf(root).get())->at(1);
    EXPECT_EQ(port.PortTypeText, "Other") << "the network port's record does not take the Other text";
}

// A refused enumeration gives an empty optional, while one that finds nothing gives a present,
// empty list, so a caller can tell "could not read" from "has none".
TEST(PortInfoTest, FailedEnumerationsAreToldApartFromEmptyOnes)
{
    auto client = clientOf(desktopRoot());
    client->addFault("CIM_WiFiPort", "Enumerate");
    EXPECT_FALSE(collectWiFiPortInfo(client.get()).has_value());
    // Both ways of walking associations are counted, to show that nothing more is asked once the
    // enumeration has failed.
    EXPECT_EQ(client->countOf("Associators") + client->countOf("AssociatorNames"), 0U);
    client->addFault("CIM_EthernetPort", "Enumerate");
    EXPECT_FALSE(collectEthernetPortInfo(client.get()).has_value());
    Json::Value root = desktopRoot();
    // Both classes are emptied because the network port list takes in the instances of each.
    rows(root, "CIM_EthernetPort") = Json::Value(Json::arrayValue);
    rows(root, "CIM_WiFiPort") = Json::Value(Json::arrayValue);
    auto none = collectNetworkPortInfo(clientOf(root).get());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

// Wi-Fi data needs further requests, so a port without a client is refused instead of giving a
// record with those fields absent.
TEST(PortInfoTest, APortObjectWithoutClientIsALogicError)
{
    auto client = clientOf(desktopRoot());
    auto cursor = CIM_WiFiPort::enumerate(client.get());
    CIM_WiFiPort detached(getWiFiPort(cursor).instance());
    // The conversion does not supply a client either; the object stays detached and the read
    // throws.
    EXPECT_THROW(getWiFiPortInfo(CIM_WiFiPort::fromObject(detached)), std::logic_error);
}

// Key material is read by a reader of its own and comes wrapped, so the plain text is had only
// through an explicit reveal().
TEST(PortInfoTest, KeysAreReadAsSecretsAndOnlyThere)
{
    auto client = clientOf(desktopRoot());
    auto cursor = CIM_WiFiEndpointSettings::enumerate(client.get());
    // Passes over the first settings instance, since the passphrase checked below belongs to the
    // second.
    cursor.next();
    const WiFiEndpointKeys keys = readWiFiEndpointKeys(getWiFiEndpointSettings(cursor));
    ASSERT_TRUE(keys.PSKPassPhrase.has_value());
    EXPECT_EQ(keys.PSKPassPhrase->reveal(), "fixture-passphrase-7Qx");
    // Key properties without a value are absent, not empty secrets.
    EXPECT_FALSE(keys.Keys.has_value());
    EXPECT_FALSE(keys.PSKValue.has_value());
}

}  // namespace
}  // namespace pelk
