// The IP configuration value maps.
#include "cim/network/IPValueMaps.h"

#include "cim/core/CodeRanges.h"
#include "cim/core/ValueMaps.h"

namespace pelk {

// Turns the 16-bit codes of IP, DHCP and DNS settings into display texts. Most functions pass
// lookupCode a table of rows holding a first code, a last code and a text, with both ends
// included, and the list functions apply a single-code function to each element. The tables are
// kept apart because the same number can read differently by property: 9 is "Stateless" in
// addressOriginText but "DMTF Reserved" in dhcpSettingAddressOriginText. No state is kept between
// calls.
std::string dhcpClientStateText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "DMTF Reserved"},
                       {2, 2, "Init"},
                       {3, 3, "Selecting"},
                       {4, 4, "Requesting"},
                       {5, 5, "Rebinding"},
                       {6, 6, "Init-Reboot"},
                       {7, 7, "Rebooting"},
                       {8, 8, "Bound"},
                       {9, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Specified"}},
                      code);
}

std::string dhcpOptionText(std::uint16_t value)
{
    // The named options come first and the reserved ranges last, so the rows are not in ascending
    // order. Together they cover 0 to 65535 without overlap: 63 is "Client Identifier", 64 falls
    // in the reserved row 64 to 65, and 66 is named again. A newly named code must also be cut out
    // of its reserved range.
    return lookupCode({
    {0, 0, "Unknown"}, {1, 1, "Other"}, {2, 2, "Pad"}, {3, 3, "Subnet Mask"}, {4, 4, "Time Offset"},
    {5, 5, "Router Option"}, {6, 6, "Time Server"}, {7, 7, "Name Server"}, {8, 8, "Domain Name Server"},
    {9, 9, "Log Server"}, {10, 10, "Cookie Server"}, {11, 11, "LPR Server"}, {12, 12, "Impress Server"},
    {13, 13, "Resource Location Server"}, {14, 14, "Host Name"}, {15, 15, "Boot File Size"},
    {16, 16, "Merit Dump File"}, {17, 17, "Domain Name"}, {18, 18, "Swap Server"}, {19, 19, "Root Path"},
    {20, 20, "Extensions Path"}, {21, 21, "IP Forwarding Enable/Disable"},
    {22, 22, "Non-Local Source Routing Enable/Disable"}, {23, 23, "Policy Filter"},
    {24, 24, "Maximum Datagram Reassembly Size"}, {25, 25, "Default IP Time-to-live"},
    {26, 26, "Path MTU Aging Timeout"}, {27, 27, "Path MTU Plateau Table"}, {28, 28, "Interface MTU"},
    {29, 29, "All Subnets are Local"}, {30, 30, "Broadcast Address"}, {31, 31, "Perform Subnet Mask Discovery"},
    {32, 32, "Mask Supplier"}, {33, 33, "Perform Router Discovery"}, {34, 34, "Router Solicitation Address"},
    {35, 35, "Static Route"}, {36, 36, "Trailer Encapsulation"}, {37, 37, "ARP Cache Timeout"},
    {38, 38, "Ethernet Encapsulation"}, {39, 39, "TCP Default TTL"}, {40, 40, "TCP Keepalive Interval"},
    {41, 41, "TCP Keepalive Garbage"}, {42, 42, "Network Information Service Domain"},
    {43, 43, "Network Information Servers"}, {44, 44, "Network Time Protocol Servers"},
    {45, 45, "Vendor Specific Information"}, {46, 46, "NetBIOS over TCP/IP Name Server"},
    {47, 47, "NetBIOS over TCP/IP Datagram Distribution Server"}, {48, 48, "NetBIOS over TCP/IP Node Type"},
    {49, 49, "NetBIOS over TCP/IP Scope"}, {50, 50, "X Window System Font Server"},
    {51, 51, "X Window System Display Manager"}, {52, 52, "Requested IP Address"}, {53, 53, "Lease Time"},
    {54, 54, "Option Overload"}, {55, 55, "Message Type"}, {56, 56, "Server Identifier"},
    {57, 57, "Parameter Request List"}, {58, 58, "Error Message"}, {59, 59, "Maximum Message Size"},
    {60, 60, "Renewal (T1) Time"}, {61, 61, "Rebinding (T2) Time"}, {62, 62, "Vendor Class Identifier"},
    {63, 63, "Client Identifier"}, {66, 66, "Network Information Service+ Domain"},
    {67, 67, "Network Information Service+ Servers"}, {68, 68, "TFTP Server Name"}, {69, 69, "Bootfile Name"},
    {70, 70, "Mobile IP Home Agent"}, {71, 71, "Simple Mail Transport Protocol (SMTP) Server"},
    {72, 72, "Post Office Protocol (POP3) Server"}, {73, 73, "Network News Transport Protocol (NNTP) Server"},
    {74, 74, "Default World Wide Web (WWW) Server"}, {75, 75, "Default Finger Server"},
    {76, 76, "Default Internet Relay Chat (IRC) Server"}, {77, 77, "StreetTalk Server"},
    {78, 78, "StreetTalk Directory Assistance (STDA) Server"}, {79, 79, "User Class"},
    {80, 80, "SLP Directory Agent"}, {81, 81, "SLP Service Scope"}, {84, 84, "Relay Agent Information"},
    {119, 119, "Name Service Search"}, {120, 120, "Subnet Selection"}, {123, 123, "Classless Route"},
    {257, 257, "End"},
        {64, 65, "DMTF Reserved"}, {82, 83, "DMTF Reserved"}, {85, 118, "DMTF Reserved"},
        {121, 122, "DMTF Reserved"}, {124, 256, "DMTF Reserved"}, {258, 32767, "DMTF Reserved"},
        {32768, 65535, "Vendor Reserved"}},
                      value);
}

std::vector<std::string> dhcpOptionTexts(const std::vector<std::uint16_t>& values)
{
    // The texts come from dhcpOptionText one value at a time, so a change to its table shows here
    // too.
    return mapTexts(values, dhcpOptionText);
}

std::string dhcpOptionToUseText(std::uint16_t value)
{
    // Far narrower than dhcpOptionText: below 18 just 8, 14 and 17 have rows, so 3, a "Subnet
    // Mask" there, matches nothing here. From 18 upward the ranges leave no gap.
    return lookupCode({{8, 8, "Domain Name Server"},
                       {14, 14, "Host Name"},
                       {17, 17, "Domain Name"},
                       {18, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      value);
}

std::vector<std::string> dhcpOptionsToUseText(const std::vector<std::uint16_t>& values)
{
    // Uses the narrow table above; swapping in dhcpOptionText would give names to codes this one
    // leaves without a row.
    return mapTexts(values, dhcpOptionToUseText);
}

std::string ipAddressTypeText(std::uint16_t code)
{
    // There is no reserved range here, so codes from 3 upward match no row.
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "IPv4"}, {2, 2, "IPv6"}}, code);
}

std::string ipVersionSupportText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"}, {1, 1, "IPv4 Only"}, {2, 2, "IPv6 Only"}, {3, 3, "Both IPv4 and IPv6"}},
                      code);
}

std::string ipProtocolIFTypeText(std::uint16_t code)
{
    // The rows leave gaps at 0, 2 to 224 and 4099 to 4300; a code there, such as 6, has no text of
    // its own in this table.
    return lookupCode({{1, 1, "Other"},
                       {225, 4095, "IANA Reserved"},
                       {4096, 4096, "IPv4"},
                       {4097, 4097, "IPv6"},
                       {4098, 4098, "IPv4/v6"},
                       {4301, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string addressOriginText(std::uint16_t code)
{
    // This table covers the whole 16-bit range. ipAssignmentAddressOriginText falls back on it, so
    // an edit here changes that function's texts for 0 to 10 and from 32768 up.
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "Not Applicable"},
                       {3, 3, "Static"},
                       {4, 4, "DHCP"},
                       {5, 5, "BOOTP"},
                       {6, 6, "IPv4 Link Local"},
                       {7, 7, "DHCPv6"},
                       {8, 8, "IPv6AutoConfig"},
                       {9, 9, "Stateless"},
                       {10, 10, "Link Local"},
                       {11, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string ipv6AddressTypeText(std::uint16_t code)
{
    // The rows start at 2, so 0 and 1 match nothing; from 2 to 65535 there is no gap.
    return lookupCode({{2, 2, "Unspecified"},
                       {3, 3, "Loopback"},
                       {4, 4, "Multicast"},
                       {5, 5, "Link Local Unicast"},
                       {6, 6, "Global Unicast"},
                       {7, 7, "Embedded IPv4 Address"},
                       {8, 8, "Site Local Unicast"},
                       {9, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string ipAssignmentAddressOriginText(std::uint16_t code)
{
    // This test has to come before the fallback, because addressOriginText counts 11 as the start
    // of its reserved range and would answer "DMTF Reserved".
    if (code == 11) {
        return "cumulative configuration";
    }
    // Gives the same text as the shared table does for these codes, so 12 stays reserved even if
    // that table later names it.
    if (code >= 12 && code <= 32767) {
        return "DMTF Reserved";
    }
    // What remains is 0 to 10 and 32768 to 65535: 4 gives "DHCP" and 40000 gives "Vendor
    // Reserved".
    return addressOriginText(code);
}

std::string dhcpSettingAddressOriginText(std::uint16_t code)
{
    // Below 8 just the two DHCP origins have rows, so 3, "Static" in addressOriginText, matches
    // nothing here.
    return lookupCode(
        {{4, 4, "DHCP"}, {7, 7, "DHCPv6"}, {8, 32767, "DMTF Reserved"}, {32768, 65535, "Vendor Reserved"}}, code);
}

std::string dnsSettingAddressOriginText(std::uint16_t code)
{
    // Code 2 lies both in its own row and in the wide row from 0 to 32767, so the specific row is
    // listed first. The other tables in these functions have no overlapping rows.
    return lookupCode({{2, 2, "Not Applicable"}, {0, 32767, "DMTF Reserved"}, {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string settingProtocolIFTypeText(std::uint16_t code)
{
    // Differs from ipProtocolIFTypeText in several codes: 0 is "Unknown" here and has no row
    // there, while 1 is "DMTF Reserved" here and "Other" there. Codes 4098 to 32767 match no row,
    // so 4098, "IPv4/v6" in the other table, is not named.
    return lookupCode({{0, 0, "Unknown"},
                       {4096, 4096, "IPv4"},
                       {4097, 4097, "IPv6"},
                       {1, 4095, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

}  // namespace pelk
