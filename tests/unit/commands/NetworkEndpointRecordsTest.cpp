// The output records of the network endpoint targets: the DHCP client's
// "Other" row, the DNS client's lower-case keys and columns, the IP
// configuration's full-width generation and members without a source, the
// IP interface's two names, and the SSH and Telnet counts and lists.
#include "commands/network/DHCPClientRecord.h"
#include "commands/network/DNSClientRecord.h"
#include "commands/network/IPConfigurationRecord.h"
#include "commands/network/IPInterfaceRecord.h"
#include "commands/network/SSHRecord.h"
#include "commands/network/TelnetRecord.h"
#include "tests/unit/commands/PrintedRecord.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// The type shown comes from the numeric code, not from the text beside it: code 1 gives "Other"
// although the text says "DHCPv4 client". That code also brings in the row for the other type's
// description.
TEST(NetworkEndpointRecordsTest, DHCPClientOtherTypeRow)
{
    pelk::DHCPProtocolEndpointInfo info;
    info.Name = "DHCP-NIC0";
    info.ProtocolIFType = 1;
    info.ProtocolIFTypeText = "DHCPv4 client";
    info.ClientStateText = "Bound";
    Json::Value out;
    makeDHCPClientDispatcher(info, 0).toJson(out);
    EXPECT_EQ(out["ProtocolIFType"], "Other") << "the plain name of the code";
    EXPECT_EQ(out["OtherTypeDescription"], "N/A");
    EXPECT_EQ(out["Name"], "DHCP-NIC0");
    // The missing description is "N/A" in the JSON, is left out of the short text, and appears in
    // the verbose text checked next.
    EXPECT_EQ(printed(makeDHCPClientDispatcher(info, 0), false),
              "\nDHCPClient Instance 0\n"
              "Name                        : DHCP-NIC0\n"
              "Protocol IF Type            : Other\n"
              "Client State                : Bound\n");
    EXPECT_NE(printed(makeDHCPClientDispatcher(info, 0), true).find("Other Type Description      : N/A\n"),
              std::string::npos);

    // With code 6 the description row is gone even from the verbose text, although a description
    // is now set.
    info.ProtocolIFType = 6;
    info.Name = "";
    info.OtherTypeDescription = "ignored";
    Json::Value ethernet;
    makeDHCPClientDispatcher(info, 1).toJson(ethernet);
    EXPECT_EQ(ethernet["ProtocolIFType"], "Ethernet CSMA/CD");
    // JSON and text treat the empty name differently: the JSON keeps the record's default, while
    // the verbose text prints the row with nothing after the colon.
    EXPECT_EQ(ethernet["Name"], "DHCPClient") << "an empty Name leaves the record's own";
    const std::string text = printed(makeDHCPClientDispatcher(info, 1), true);
    EXPECT_EQ(text.find("Other Type Description"), std::string::npos) << text;
    EXPECT_NE(text.find("Name                        : \n"), std::string::npos) << text;
}

// Separates three states of a member: set, set but empty, and never set. Only the last becomes
// "N/A" in the JSON.
TEST(NetworkEndpointRecordsTest, DNSClientKeysAndColumns)
{
    pelk::DNSProtocolEndpointInfo info;
    info.Name = "DNS-NIC0";
    info.EnabledStateText = "Enabled";
    // Set to empty on purpose, in contrast to the suffix members, which stay unset.
    info.DomainName = "";
    info.AppendParentSuffixesText = "No";
    info.RegisterThisConnectionsAddressText = "Yes";
    info.DHCPOptionsToUseTexts = std::vector<std::string>{"Domain Name Server", "Host Name"};
    Json::Value out;
    makeDNSClientDispatcher(info, 0).toJson(out);
    EXPECT_EQ(out["appendParentSuffixes"], "No");
    EXPECT_EQ(out["appendPrimarySuffixes"], "N/A");
    EXPECT_EQ(out["useSuffixWhenRegistering"], "N/A");
    EXPECT_EQ(out["registerThisConnectionsAddress"], "Yes");
    EXPECT_EQ(out["DomainName"], "") << "written even when empty";
    EXPECT_EQ(out["DNSSuffixesToAppend"], "N/A");
    EXPECT_EQ(out["DHCPOptionsToUse"].size(), 2U);
    EXPECT_EQ(out["EnabledState"], "Enabled");
    EXPECT_EQ(out["Name"], "DNS-NIC0");
    // The keys are case-sensitive, so a reader of the JSON would not find the value under a
    // capital A.
    EXPECT_FALSE(out.isMember("AppendParentSuffixes"));
    // The short text drops the unset and empty members and also the enabled state. The option list
    // pads its label to 28 characters where the other rows use 34, and puts each further value on
    // its own line.
    EXPECT_EQ(printed(makeDNSClientDispatcher(info, 0), false),
              "\nDNSClient Instance 0\n"
              "Name                              : DNS-NIC0\n"
              "Append Parent Suffixes            : No\n"
              "Register This Connections Address : Yes\n"
              "DHCP Options To Use         : Domain Name Server,\n"
              "                              Host Name\n");
    // The verbose text brings back what the short one dropped: the state, the unset member as
    // "N/A" and the empty domain name as a bare label.
    const std::string verbose = printed(makeDNSClientDispatcher(info, 0), true);
    EXPECT_NE(verbose.find("Enabled State                     : Enabled\n"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("DNS Suffixes To Append            : N/A\n"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("Domain Name                       : \n"), std::string::npos) << verbose;
}

TEST(NetworkEndpointRecordsTest, IPConfigurationGenerationAndSourcelessMembers)
{
    pelk::IPNetworkConnectionInfo info;
    info.Name = "IPConnection-NIC0";
    info.ID = "NIC0-IPv4";
    // One more than 2 to the power of 32. Cut to 32 bits it would become 1, so any narrowing on
    // the way to the JSON or the text shows up.
    info.Generation = 4294967297ULL;
    info.OperatingStatusText = "";
    info.OperationalStatusTexts = std::vector<std::string>{"OK"};
    info.UseSuffixWhenRegisteringText = "Yes";
    Json::Value out;
    makeIPConfigurationDispatcher(info, 1).toJson(out);
    EXPECT_EQ(out["Generation"].asUInt64(), 4294967297ULL) << "the full width";
    // The connection's name goes out under strName, and no Name key is written beside it.
    EXPECT_EQ(out["strName"], "IPConnection-NIC0");
    EXPECT_FALSE(out.isMember("Name"));
    // An empty status text also turns into "N/A" here, unlike the DNS client's empty domain name,
    // which stays empty.
    EXPECT_EQ(out["OperatingStatus"], "N/A") << "always written";
    EXPECT_EQ(out["CreationClassName"], "N/A");
    EXPECT_EQ(out["DomainName"], "N/A");
    EXPECT_EQ(out["UseSuffixWhenRegistering"], "Yes");
    // None of these is given a value above. The keys must still be present, and the list members
    // among them hold the plain text "N/A" rather than an empty array.
    for (const char* key : {"RequestedLeaseTime", "StatusDescriptions", "IPAddresses", "IPv6SubnetPrefixLengths",
                            "SubnetMasks", "GatewayAddresses", "DNSServerAddresses", "DHCPOptionsToUse",
                            "RequestedOptions", "RequiredOptions", "AvailableRequestedStates"}) {
        EXPECT_EQ(out[key], "N/A") << key;
    }
    // A list that has values is written as an array, even with a single entry.
    EXPECT_EQ(out["OperationalStatus"][0], "OK");
    EXPECT_EQ(out["InstanceNumber"], 1);
    const std::string text = printed(makeIPConfigurationDispatcher(info, 1), false);
    EXPECT_NE(text.find("Generation                                    : 4294967297\n"), std::string::npos) << text;
    // Members without a value are hidden in the short text and printed as "N/A" in the verbose one
    // below.
    EXPECT_EQ(text.find("Domain Name"), std::string::npos) << text;
    EXPECT_EQ(text.find("IPv6 Subnet Prefix Lengths"), std::string::npos) << text;
    const std::string verbose = printed(makeIPConfigurationDispatcher(info, 1), true);
    EXPECT_NE(verbose.find("Requested Lease Time                          : N/A\n"), std::string::npos) << verbose;
    EXPECT_NE(verbose.find("IPv6 Subnet Prefix Lengths                    : N/A\n"), std::string::npos) << verbose;
}

// The JSON keeps the record's own name under Name and puts the endpoint's name under IPName, while
// the text shows the endpoint's name in the Name row.
TEST(NetworkEndpointRecordsTest, IPInterfaceNames)
{
    pelk::IPProtocolEndpointInfo info;
    info.Name = "IPv4-0";
    info.ProtocolIFTypeText = "";
    // The largest 16-bit value; the JSON carries it as a string, not as a number.
    info.IPv6SubnetPrefixLength = 65535;
    Json::Value out;
    makeIPInterfaceDispatcher(info, 0).toJson(out);
    EXPECT_EQ(out["Name"], "IPInterface");
    EXPECT_EQ(out["IPName"], "IPv4-0");
    EXPECT_EQ(out["IPv6SubnetPrefixLength"], "65535");
    EXPECT_FALSE(out.isMember("ProtocolIFType")) << "an empty text is left out";
    EXPECT_EQ(out["IPv6Address"], "N/A");
    const std::string text = printed(makeIPInterfaceDispatcher(info, 0), false);
    EXPECT_NE(text.find("Name                        : IPv4-0\n"), std::string::npos) << text;
    // The newline in the search text limits the match to the word at the end of a line, so a
    // heading that goes on after the word does not count.
    EXPECT_EQ(text.find("IPInterface\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("Protocol IF Type"), std::string::npos) << text;
}

// Checks a wide counter, the differing treatment of empty texts and the source of the algorithm
// list for SSH, then the shorter Telnet record.
TEST(NetworkEndpointRecordsTest, SSHAndTelnetCountsAndLists)
{
    pelk::SSHProtocolEndpointInfo ssh;
    ssh.Name = "SSH0";
    // Both texts are empty, but the JSON keeps this one as an empty string and leaves ElementName
    // out.
    ssh.CreationClassName = "";
    ssh.ElementName = "";
    // This is 2 to the power of 40, whose low 32 bits are all zero, so a narrowed value would come
    // out as 0.
    ssh.Generation = 1099511627776ULL;
    ssh.KeepAliveText = "Yes";
    // The output key OtherEncryptionAlgorithm is filled from this member. The member that has the
    // key's own name gets a different value below, so that mixing up the two would fail the test.
    ssh.OtherEnabledEncryptionAlgorithm = std::vector<std::string>{"aes256-ctr"};
    ssh.OtherEncryptionAlgorithm = std::vector<std::string>{"not shown"};
    ssh.SSHVersionText = "SSHv2";
    Json::Value out;
    makeSSHDispatcher(ssh, 0).toJson(out);
    EXPECT_EQ(out["Generation"].asUInt64(), 1099511627776ULL);
    EXPECT_EQ(out["IdleTimeout"], "N/A");
    EXPECT_EQ(out["CreationClassName"], "") << "written even when empty";
    EXPECT_EQ(out["SystemCreationClassName"], "N/A");
    EXPECT_FALSE(out.isMember("ElementName"));
    EXPECT_EQ(out["OtherEncryptionAlgorithm"][0], "aes256-ctr");
    EXPECT_EQ(out["Compression"], "N/A");
    const std::string text = printed(makeSSHDispatcher(ssh, 0), false);
    EXPECT_NE(text.find("Generation                                    : 1099511627776\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("SSH Version                                   : SSHv2\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Other Encryption Algorithms                   : aes256-ctr\n"), std::string::npos) << text;
    // The unset timeout is "N/A" in the JSON but has no row in the short text.
    EXPECT_EQ(text.find("Idle Timeout"), std::string::npos) << text;

    pelk::TelnetProtocolEndpointInfo telnet;
    telnet.Name = "Telnet0";
    telnet.ElementName = "Telnet console";
    telnet.TerminalModeText = "VT100";
    telnet.BroadcastResetSupportedText = "No";
    Json::Value record;
    makeTelnetDispatcher(telnet, 0).toJson(record);
    EXPECT_EQ(record["IdleTimeout"], "N/A");
    EXPECT_EQ(record["EnabledTerminalModes"], "N/A");
    EXPECT_EQ(record["Name"], "Telnet0");
    // The endpoint's name is in the JSON only; the short text starts with the element name. The
    // unset timeout and mode list are left out as well.
    EXPECT_EQ(printed(makeTelnetDispatcher(telnet, 0), false),
              "\nTelnet Instance 0\n"
              "ElementName                 : Telnet console\n"
              "TerminalMode                : VT100\n"
              "BroadcastResetSupported     : No\n");
}

}  // namespace
}  // namespace vantrel
