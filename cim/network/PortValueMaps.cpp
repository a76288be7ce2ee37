// The port and Wi-Fi code tables.
#include "cim/network/PortValueMaps.h"

#include "cim/core/CodeRanges.h"

namespace pelk {

// Turns the numeric codes of network, Ethernet and Wi-Fi ports and of Wi-Fi endpoint settings into
// display texts. Each function passes lookupCode its own table of rows, made of a first code, a
// last code and a text; a single code has both bounds equal. The functions share no state and do
// not call each other, so the caller must choose the table that fits the port. Within a table the
// rows do not overlap, so a code matches one row at most, but several tables leave some codes
// without a row.
std::string linkTechnologyText(std::uint16_t code)
{
    // The rows stop at 11 with no reserved range after them, so 12 and above match nothing.
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "Ethernet"},
                       {3, 3, "IB"},
                       {4, 4, "FC"},
                       {5, 5, "FDDI"},
                       {6, 6, "ATM"},
                       {7, 7, "Token Ring"},
                       {8, 8, "Frame Relay"},
                       {9, 9, "Infrared"},
                       {10, 10, "BlueTooth"},
                       {11, 11, "Wireless LAN"}},
                      code);
}

std::string usageRestrictionText(std::uint16_t code)
{
    // Code 1 has no row, unlike in the port type maps where it is "Other"; 5 and above have none
    // either.
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "Front-end only"}, {3, 3, "Back-end only"}, {4, 4, "Not restricted"}},
                      code);
}

std::string networkPortTypeText(std::uint16_t code)
{
    // These rows cover all 16-bit codes without a gap. The boundary lies between 15999, "DMTF
    // Reserved", and 16000, "Vendor Reserved".
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "Not Applicable"},
                       {3, 15999, "DMTF Reserved"},
                       {16000, 65535, "Vendor Reserved"}},
                      code);
}

std::string wifiPortTypeText(std::uint16_t code)
{
    // Codes 2 to 69 have no row, so 2, "Not Applicable" in the general map, matches nothing here.
    // The reserved range begins right after the last named mode: naming 78 means moving that
    // range's start to 79, or two rows would claim the same code.
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {70, 70, "802.11a"},
                       {71, 71, "802.11b"},
                       {72, 72, "802.11g"},
                       {73, 73, "802.11n (Wi-Fi 4)"},
                       {74, 74, "802.11ac (Wi-Fi 5)"},
                       {75, 75, "802.11ax (Wi-Fi 6)"},
                       {76, 76, "802.11ax (Wi-Fi 6E)"},
                       {77, 77, "802.11be (Wi-Fi 7)"},
                       {78, 15999, "DMTF Reserved"},
                       {16000, 65535, "Vendor Reserved"}},
                      code);
}

std::string ethernetPortTypeText(std::uint16_t code)
{
    // The named codes come in blocks, 50-63, 100-112, 200-204 and 300-306, and the numbers between
    // them have no row. There is no "DMTF Reserved" range here, unlike in the other two port type
    // maps: 307 to 15999 match nothing, while 16000 and above are "Vendor Reserved".
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {50, 50, "10BaseT"},
                       {51, 51, "10-100BaseT"},
                       {52, 52, "100BaseT"},
                       {53, 53, "1000BaseT"},
                       {54, 54, "2500BaseT"},
                       {55, 55, "10GBaseT"},
                       {56, 56, "10GBase-CX4"},
                       {57, 57, "1000Base-KX"},
                       {58, 58, "10GBase-KX4"},
                       {59, 59, "10GBase-KR"},
                       {60, 60, "1000-10GBase-KX"},
                       {61, 61, "1000Base-KX10GBase-KX4KR"},
                       {62, 62, "10-100-1000BaseT"},
                       {63, 63, "100-1000-10GBaseT"},
                       {100, 100, "100Base-FX"},
                       {101, 101, "100Base-SX"},
                       {102, 102, "1000Base-SX"},
                       {103, 103, "1000Base-LX"},
                       {104, 104, "1000Base-CX"},
                       {105, 105, "10GBase-SR"},
                       {106, 106, "10GBase-SW"},
                       {107, 107, "10GBase-LX4"},
                       {108, 108, "10GBase-LR"},
                       {109, 109, "10GBase-LW"},
                       {110, 110, "10GBase-ER"},
                       {111, 111, "10GBase-EW"},
                       {112, 112, "10GBase-LRM"},
                       {200, 200, "40GBase-KR4"},
                       {201, 201, "40GBase-CR4"},
                       {202, 202, "40GBase-SR4"},
                       {203, 203, "40GBase-FR"},
                       {204, 204, "40GBase-LR4"},
                       {300, 300, "100GBase-CR10"},
                       {301, 301, "100GBase-SR10"},
                       {302, 302, "100GBase-LR4"},
                       {303, 303, "100GBase-ER4"},
                       {304, 304, "100GBase-KR4"},
                       {305, 305, "100GBase-CR4"},
                       {306, 306, "100GBase-KP4"},
                       {16000, 65535, "Vendor Reserved"}},
                      code);
}

std::string ethernetCapabilityText(std::uint16_t code)
{
    // The table has no gaps, as the last row takes everything from 12 up. A new name for 12 needs
    // that row to start at 13.
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "AlertOnLan"},
                       {3, 3, "WakeOnLan"},
                       {4, 4, "FailOver"},
                       {5, 5, "LoadBalancing"},
                       {6, 6, "LLDP"},
                       {7, 7, "PoE"},
                       {8, 8, "EEE"},
                       {9, 9, "DCE"},
                       {10, 10, "VDP"},
                       {11, 11, "S-Channel"},
                       {12, 65535, "DMTF Reserved"}},
                      code);
}

std::string poePowerEntityTypeText(std::uint16_t code)
{
    // Zero reads "None" here, not "Unknown" as in the port maps. Every code has a row, with 4 and
    // above reserved.
    return lookupCode({{0, 0, "None"},
                       {1, 1, "Other"},
                       {2, 2, "Power Sourcing Equipment"},
                       {3, 3, "Powered Device"},
                       {4, 65535, "DMTF Reserved"}},
                      code);
}

std::string bssTypeText(std::uint16_t code)
{
    // Code 1 is the one value without a row; the reserved range starts at 4 and runs to the end.
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "Independent"}, {3, 3, "Infrastructure"}, {4, 65535, "DMTF Reserved"}},
                      code);
}

std::string encryptionMethodText(std::uint16_t code)
{
    // Code 0 has no row, which keeps it apart from 5, the explicit "None" for no encryption.
    return lookupCode({{1, 1, "Other"},
                       {2, 2, "WEP"},
                       {3, 3, "TKIP"},
                       {4, 4, "CCMP"},
                       {5, 5, "None"},
                       {6, 65535, "DMTF Reserved"}},
                      code);
}

std::string authenticationMethodText(std::uint16_t code)
{
    // Code 0 has no row. From 4 to 7 the even codes are the pre-shared key forms and the odd ones
    // the 802.1x forms, first for WPA and then for WPA2, so 6 is "WPA2 PSK" and 7 is "WPA2 IEEE
    // 802.1x". Any method numbered 8 or higher reads as reserved until the last row is split.
    return lookupCode({{1, 1, "Other"},
                       {2, 2, "Open System"},
                       {3, 3, "Shared Key"},
                       {4, 4, "WPA PSK"},
                       {5, 5, "WPA IEEE 802.1x"},
                       {6, 6, "WPA2 PSK"},
                       {7, 7, "WPA2 IEEE 802.1x"},
                       {8, 65535, "DMTF Reserved"}},
                      code);
}

}  // namespace pelk
