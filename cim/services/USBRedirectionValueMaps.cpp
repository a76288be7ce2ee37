// The redirection access points' value maps.
#include "cim/services/USBRedirectionValueMaps.h"

#include "cim/core/CodeRanges.h"

namespace pelk {

// Turns numeric codes into display texts by giving lookupCode a table whose rows hold a first
// code, a last code and a text. A single code is written as a range of one, and the rows of a
// table do not overlap, so a code matches one row at most. In this first table they cover all
// 16-bit values: 3 gives "Connect", 4 already falls in the reserved range.
std::string connectionModeText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, ""},
                       {2, 2, "Listen"},
                       {3, 3, "Connect"},
                       {4, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Specified"}},
                      code);
}

// Unlike the other two tables this one has gaps: 0, 14 to 99 and 105 to 199 match no row, so their
// result is whatever lookupCode gives for an unlisted code. The named codes end at 206, and 207
// starts the reserved range.
std::string infoFormatText(std::uint16_t code)
{
    return lookupCode({{1, 1, "Other"},
                       {2, 2, "Host Name"},
                       {3, 3, "IPv4 Address"},
                       {4, 4, "IPv6 Address"},
                       {5, 5, "IPX Address"},
                       {6, 6, "DECnet Address"},
                       {7, 7, "SNA Address"},
                       {8, 8, "Autonomous System Number"},
                       {9, 9, "MPLS Label"},
                       {10, 10, "IPv4 Subnet Address"},
                       {11, 11, "IPv6 Subnet Address"},
                       {12, 12, "IPv4 Address Range"},
                       {13, 13, "IPv6 Address Range"},
                       {100, 100, "Dial String"},
                       {101, 101, "Ethernet Address"},
                       {102, 102, "Token Ring Address"},
                       {103, 103, "ATM Address"},
                       {104, 104, "Frame Relay Address"},
                       {200, 200, "URL"},
                       {201, 201, "FQDN"},
                       {202, 202, "User FQDN"},
                       {203, 203, "DER ASN1 DN"},
                       {204, 204, "DER ASN1 GN"},
                       {205, 205, "Key ID"},
                       {206, 206, "Parameterized URL"},
                       {207, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

// Covers 0 to 65535 without a gap. To name another code, the start of the reserved range must move
// up with it: a row for 12 needs that range to begin at 13, or the two would overlap.
std::string accessContextText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "Default Gateway"},
                       {3, 3, "DNS Server"},
                       {4, 4, "SNMP Trap Destination"},
                       {5, 5, "MPLS Tunnel Destination"},
                       {6, 6, "DHCP Server"},
                       {7, 7, "SMTP Server"},
                       {8, 8, "LDAP Server"},
                       {9, 9, "Network Time Protocol (NTP) Server"},
                       {10, 10, "Management Service"},
                       {11, 11, "internet Storage Name Service (iSNS)"},
                       {12, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

}  // namespace pelk
