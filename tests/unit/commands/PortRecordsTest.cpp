// The Ethernet, network and Wi-Fi port records as text and JSON: which rows
// each hides, the Wi-Fi rows a wired port leaves out, the Wi-Fi keys the
// Wi-Fi record always writes, and lists the port may lack.
#include "commands/network/EthernetPortRecord.h"
#include "commands/network/NetworkPortRecord.h"
#include "commands/network/WiFiPortRecord.h"
#include "tests/unit/commands/PrintedRecord.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Fills the info of an Ethernet, a network or a Wi-Fi port, turns it into that port's record and
// checks quiet text, verbose text and JSON against each other. The three records do not share one
// rule for empty values, so each test pins down its own: Ethernet keeps a row for an empty text,
// the network port ties its Wi-Fi rows to the link technology, and the Wi-Fi port writes an empty
// SSID to JSON. A change to one record should therefore not be carried over to the others
// unchecked.
TEST(PortRecordsTest, EthernetRowsHideOnlyTheExactUnknownAndNA)
{
    pelk::EthernetPortInfo info;
    info.DeviceID = "NIC0";
    // Three near misses: the exact "Unknown" hides its row, while the lower-case "unknown" and the
    // empty text both keep theirs in quiet text.
    info.LinkTechnologyText = "Unknown";
    info.PortTypeText = "unknown";
    info.EnabledStateText = "";
    info.NetworkAddresses = std::vector<std::string>{};
    info.CapabilitiesTexts = std::vector<std::string>{"WakeOnLan", "DMTF Reserved"};
    const EthernetPort_Dispatcher record = makeEthernetPortDispatcher(info, 0);
    const std::string quiet = printed(record, false);
    EXPECT_EQ(quiet.find("Link Technology"), std::string::npos);
    EXPECT_NE(quiet.find("Port Type                    : unknown\n"), std::string::npos);
    EXPECT_NE(quiet.find("Enabled State                : \n"), std::string::npos);
    EXPECT_EQ(quiet.find("Name "), std::string::npos);
    EXPECT_EQ(quiet.find("Network Addresses"), std::string::npos);
    const std::string verbose = printed(record, true);
    EXPECT_NE(verbose.find("Link Technology              : Unknown\n"), std::string::npos);
    EXPECT_NE(verbose.find("Name                         : N/A\n"), std::string::npos);
    EXPECT_NE(verbose.find("Enabled Capabilities         : N/A\n"), std::string::npos);

    Json::Value out;
    record.toJson(out);
    EXPECT_EQ(out["Name"], "N/A");
    // The empty address list has no row in quiet text but stays an empty array in JSON. The
    // enabled capabilities were not set at all, so they become the text N/A.
    EXPECT_TRUE(out["NetworkAddress"].isArray() && out["NetworkAddress"].empty());
    EXPECT_EQ(out["Capabilities"][1], "DMTF Reserved");
    EXPECT_EQ(out["EnabledCapabilities"], "N/A");
    // The empty state is treated the other way round: its row is printed, but its key is left out.
    EXPECT_FALSE(out.isMember("EnabledState"));
}

// Carries a channel, a frequency and a port type along with the "Wireless LAN" link text that lets
// their rows appear. The SSID is present but empty.
pelk::NetworkPortInfo wirelessPort()
{
    pelk::NetworkPortInfo info;
    info.DeviceID = "WLAN0";
    info.LinkTechnologyText = "Wireless LAN";
    info.PortTypeText = "802.11ac (Wi-Fi 5)";
    info.SSID = "";
    info.FrequencyText = "5180 MHz";
    info.Channel = 36;
    return info;
}

TEST(PortRecordsTest, NetworkPortShowsWiFiRowsForWirelessLanOnly)
{
    const std::string wireless = printed(makeNetworkPortDispatcher(wirelessPort(), 1), false);
    EXPECT_NE(wireless.find("\nNetwork Port Instance 1\n"), std::string::npos);
    // One string spans the three rows, so it also checks that they follow each other in this
    // order.
    EXPECT_NE(wireless.find("Channel Number              : 36\nPort Type                   : 802.11ac (Wi-Fi 5)\n"
                            "Frequency Band              : 5180 MHz\n"),
              std::string::npos);
    // The copy keeps all Wi-Fi values and changes just the link technology, so nothing else can
    // explain the missing rows. Verbose text is used because it would show even rows without a
    // value.
    pelk::NetworkPortInfo wired = wirelessPort();
    wired.LinkTechnologyText = "Ethernet";
    const NetworkPort_Dispatcher record = makeNetworkPortDispatcher(wired, 0);
    const std::string text = printed(record, true);
    EXPECT_EQ(text.find("Port Type"), std::string::npos);
    EXPECT_EQ(text.find("Channel"), std::string::npos);
    Json::Value out;
    record.toJson(out);
    // The link technology hides the rows in text only; the JSON of the wired port still carries
    // the port type and channel.
    EXPECT_EQ(out["PortType"], "802.11ac (Wi-Fi 5)");
    EXPECT_EQ(out["ChannelNumber"].asUInt(), 36U);
    EXPECT_FALSE(out.isMember("SSID")) << "an empty text is left out";
}

TEST(PortRecordsTest, WiFiPortAlwaysWritesItsWiFiKeys)
{
    pelk::WiFiPortInfo info;
    info.DeviceID = "WLAN0";
    // Both texts are empty, yet their keys differ: SSID is written as "", while PortType is left
    // out.
    info.PortTypeText = "";
    info.SSID = "";
    const WiFiPort_Dispatcher record = makeWiFiPortDispatcher(info, 0);
    Json::Value out;
    record.toJson(out);
    EXPECT_EQ(out["@odata.id"], "/DASH/v1/WiFiCollection/WiFiPort");
    EXPECT_EQ(out["@odata.type"], "#WiFiPort.v1_0_0.WiFiPort");
    // A missing key would read as null, which is not equal to "", so this also proves that the key
    // was written.
    EXPECT_EQ(out["SSID"], "");
    EXPECT_EQ(out["FrequencyBand"], "N/A");
    EXPECT_EQ(out["ChannelNumber"], "N/A");
    EXPECT_FALSE(out.isMember("PortType")) << "an unnamed port type";
    const std::string quiet = printed(record, false);
    // Comparing the whole output shows that the empty SSID and port type have no rows, unlike the
    // empty state of an Ethernet port. Verbose text then gives the port type as N/A.
    EXPECT_EQ(quiet, "\nWiFi Port Instance 0\nDeviceID                    : WLAN0\n");
    EXPECT_NE(printed(record, true).find("Port Type                   : N/A\n"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
