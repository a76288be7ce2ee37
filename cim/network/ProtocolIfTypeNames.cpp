// ProtocolIFType codes to display texts.
#include "cim/network/ProtocolIfTypeNames.h"

#include "cim/core/CodeRanges.h"

#include <array>

namespace pelk {

namespace {

// Codes 0 to 224: the IANA interface types, by descriptive name.
constexpr std::array<const char*, 225> kInterfaceTypeNames{{
    "Unknown",  // 0
    "Other",  // 1
    "Regular 1822",  // 2
    "HDH 1822",  // 3
    "DDN X.25",  // 4
    "RFC877 X.25",  // 5
    "Ethernet CSMA/CD",  // 6
    "ISO 802.3 CSMA/CD",  // 7
    "ISO 802.4 Token Bus",  // 8
    "ISO 802.5 Token Ring",  // 9
    "ISO 802.6 MAN",  // 10
    "StarLAN",  // 11
    "Proteon 10Mbit",  // 12
    "Proteon 80Mbit",  // 13
    "HyperChannel",  // 14
    "FDDI",  // 15
    "LAP-B",  // 16
    "SDLC",  // 17
    "DS1",  // 18
    "E1",  // 19
    "Basic ISDN",  // 20
    "Primary ISDN",  // 21
    "Proprietary Point-to-Point Serial",  // 22
    "PPP",  // 23
    "Software Loopback",  // 24
    "EON",  // 25
    "Ethernet 3Mbit",  // 26
    "NSIP",  // 27
    "SLIP",  // 28
    "Ultra",  // 29
    "DS3",  // 30
    "SIP",  // 31
    "Frame Relay",  // 32
    "RS-232",  // 33
    "Parallel",  // 34
    "ARCNet",  // 35
    "ARCNet Plus",  // 36
    "ATM",  // 37
    "MIO X.25",  // 38
    "SONET",  // 39
    "X.25 PLE",  // 40
    "ISO 802.211c",  // 41
    "LocalTalk",  // 42
    "SMDS DXI",  // 43
    "Frame Relay Service",  // 44
    "V.35",  // 45
    "HSSI",  // 46
    "HIPPI",  // 47
    "Modem",  // 48
    "AAL5",  // 49
    "SONET Path",  // 50
    "SONET VT",  // 51
    "SMDS ICIP",  // 52
    "Proprietary Virtual/Internal",  // 53
    "Proprietary Multiplexor",  // 54
    "IEEE 802.12",  // 55
    "Fibre Channel",  // 56
    "HIPPI Interface",  // 57
    "Frame Relay Interconnect",  // 58
    "ATM Emulated LAN for 802.3",  // 59
    "ATM Emulated LAN for 802.5",  // 60
    "ATM Emulated Circuit",  // 61
    "Fast Ethernet (100BaseT)",  // 62
    "ISDN",  // 63
    "V.11",  // 64
    "V.36",  // 65
    "G703 at 64K",  // 66
    "G703 at 2Mb",  // 67
    "QLLC",  // 68
    "Fast Ethernet 100BaseFX",  // 69
    "Channel",  // 70
    "IEEE 802.11",  // 71
    "IBM 260/370 OEMI Channel",  // 72
    "ESCON",  // 73
    "Data Link Switching",  // 74
    "ISDN S/T Interface",  // 75
    "ISDN U Interface",  // 76
    "LAP-D",  // 77
    "IP Switch",  // 78
    "Remote Source Route Bridging",  // 79
    "ATM Logical",  // 80
    "DS0",  // 81
    "DS0 Bundle",  // 82
    "BSC",  // 83
    "Async",  // 84
    "Combat Net Radio",  // 85
    "ISO 802.5r DTR",  // 86
    "Ext Pos Loc Report System",  // 87
    "AppleTalk Remote Access Protocol",  // 88
    "Proprietary Connectionless",  // 89
    "ITU X.29 Host PAD",  // 90
    "ITU X.3 Terminal PAD",  // 91
    "Frame Relay MPI",  // 92
    "ITU X.213",  // 93
    "ADSL",  // 94
    "RADSL",  // 95
    "SDSL",  // 96
    "VDSL",  // 97
    "ISO 802.5 CRFP",  // 98
    "Myrinet",  // 99
    "Voice Receive and Transmit",  // 100
    "Voice Foreign Exchange Office",  // 101
    "Voice Foreign Exchange Service",  // 102
    "Voice Encapsulation",  // 103
    "Voice over IP",  // 104
    "ATM DXI",  // 105
    "ATM FUNI",  // 106
    "ATM IMA",  // 107
    "PPP Multilink Bundle",  // 108
    "IP over CDLC",  // 109
    "IP over CLAW",  // 110
    "Stack to Stack",  // 111
    "Virtual IP Address",  // 112
    "MPC",  // 113
    "IP over ATM",  // 114
    "ISO 802.5j Fibre Token Ring",  // 115
    "TDLC",  // 116
    "Gigabit Ethernet",  // 117
    "HDLC",  // 118
    "LAP-F",  // 119
    "V.37",  // 120
    "X.25 MLP",  // 121
    "X.25 Hunt Group",  // 122
    "Transp HDLC",  // 123
    "Interleave Channel",  // 124
    "FAST Channel",  // 125
    "IP (for APPN HPR in IP Networks)",  // 126
    "CATV MAC Layer",  // 127
    "CATV Downstream",  // 128
    "CATV Upstream",  // 129
    "Avalon 12MPP Switch",  // 130
    "Tunnel",  // 131
    "Coffee",  // 132
    "Circuit Emulation Service",  // 133
    "ATM SubInterface",  // 134
    "Layer 2 VLAN using 802.1Q",  // 135
    "Layer 3 VLAN using IP",  // 136
    "Layer 3 VLAN using IPX",  // 137
    "Digital Power Line",  // 138
    "Multimedia Mail over IP",  // 139
    "DTM",  // 140
    "DCN",  // 141
    "IP Forwarding",  // 142
    "MSDSL",  // 143
    "IEEE 1394",  // 144
    "IF-GSN/HIPPI-6400",  // 145
    "DVB-RCC MAC Layer",  // 146
    "DVB-RCC Downstream",  // 147
    "DVB-RCC Upstream",  // 148
    "ATM Virtual",  // 149
    "MPLS Tunnel",  // 150
    "SRP",  // 151
    "Voice over ATM",  // 152
    "Voice over Frame Relay",  // 153
    "ISDL",  // 154
    "Composite Link",  // 155
    "SS7 Signaling Link",  // 156
    "Proprietary P2P Wireless",  // 157
    "Frame Forward",  // 158
    "RFC1483 Multiprotocol over ATM",  // 159
    "USB",  // 160
    "IEEE 802.3ad Link Aggregate",  // 161
    "BGP Policy Accounting",  // 162
    "FRF .16 Multilink FR",  // 163
    "H.323 Gatekeeper",  // 164
    "H.323 Proxy",  // 165
    "MPLS",  // 166
    "Multi-Frequency Signaling Link",  // 167
    "HDSL-2",  // 168
    "S-HDSL",  // 169
    "DS1 Facility Data Link",  // 170
    "Packet over SONET/SDH",  // 171
    "DVB-ASI Input",  // 172
    "DVB-ASI Output",  // 173
    "Power Line",  // 174
    "Non Facility Associated Signaling",  // 175
    "TR008",  // 176
    "GR303 RDT",  // 177
    "GR303 IDT",  // 178
    "ISUP",  // 179
    "Proprietary Wireless MAC Layer",  // 180
    "Proprietary Wireless Downstream",  // 181
    "Proprietary Wireless Upstream",  // 182
    "HIPERLAN Type 2",  // 183
    "Proprietary Broadband Wireless Access Point to Mulipoint",  // 184
    "SONET Overhead Channel",  // 185
    "Digital Wrapper Overhead Channel",  // 186
    "ATM Adaptation Layer 2",  // 187
    "Radio MAC",  // 188
    "ATM Radio",  // 189
    "Inter Machine Trunk",  // 190
    "MVL DSL",  // 191
    "Long Read DSL",  // 192
    "Frame Relay DLCI Endpoint",  // 193
    "ATM VCI Endpoint",  // 194
    "Optical Channel",  // 195
    "Optical Transport",  // 196
    "Proprietary ATM",  // 197
    "Voice over Cable",  // 198
    "Infiniband",  // 199
    "TE Link",  // 200
    "Q.2931",  // 201
    "Virtual Trunk Group",  // 202
    "SIP Trunk Group",  // 203
    "SIP Signaling",  // 204
    "CATV Upstream Channel",  // 205
    "Econet",  // 206
    "FSAN 155Mb PON",  // 207
    "FSAN 622Mb PON",  // 208
    "Transparent Bridge",  // 209
    "Line Group",  // 210
    "Voice E&M Feature Group",  // 211
    "Voice FGD EANA",  // 212
    "Voice DID",  // 213
    "MPEG Transport",  // 214
    "6To4",  // 215
    "GTP",  // 216
    "Paradyne EtherLoop 1",  // 217
    "Paradyne EtherLoop 2",  // 218
    "Optical Channel Group",  // 219
    "HomePNA",  // 220
    "GFP",  // 221
    "ciscoISLvlan",  // 222
    "actelisMetaLOOP",  // 223
    "Fcip",  // 224
}};

}  // namespace

// Resolves a code in two steps: the dense block 0 to 224 is read straight from the array, and
// anything above goes to a list of ranges. So 6 gives "Ethernet CSMA/CD" from the array, while
// 4111 gives "TCP", 300 gives "IANA Reserved" and 40000 gives "Vendor Reserved" from the ranges.
// The codes without a row are 4116-4199, 4206-4299 and 4301-4399. The range rows are not in
// ascending order, as 225-4095 stands after 4406, but they do not overlap, so each code fits one
// row at most.
std::string protocolIfTypeName(std::uint16_t code)
{
    // This test both chooses the table and keeps the index within bounds; the code is unsigned, so
    // no lower check is needed. The array has 225 entries, making 224 the last code answered here,
    // and 225 falls through to the "IANA Reserved" row, which starts at exactly that number. The
    // two limits belong together: if the array grows to name 225, it answers first and the start
    // of the reserved row should move to 226 to keep the tables disjoint.
    if (code < kInterfaceTypeNames.size()) {
        // The position in the array is the code itself, and the numbers beside the entries are
        // comments that nothing checks. Dropping an entry in the middle would shift all later
        // names by one: without entry 5, code 6 would read "ISO 802.3 CSMA/CD". As the array size
        // is fixed, the last slot would then hold a null pointer, from which a std::string must
        // not be built. One entry too many does not compile. The caller receives its own string,
        // not a pointer into the table.
        return kInterfaceTypeNames[code];
    }
    // The protocols from 4096 up, then the reserved ranges; the gaps between
    // the protocol groups have no text.
    return lookupCode({
                          {4096, 4096, "IPv4"},
                          {4097, 4097, "IPv6"},
                          {4098, 4098, "IPv4/v6"},
                          {4099, 4099, "IPX"},
                          {4100, 4100, "DECnet"},
                          {4101, 4101, "SNA"},
                          {4102, 4102, "CONP"},
                          {4103, 4103, "CLNP"},
                          {4104, 4104, "VINES"},
                          {4105, 4105, "XNS"},
                          {4106, 4106, "ISDN B Channel Endpoint"},
                          {4107, 4107, "ISDN D Channel Endpoint"},
                          {4108, 4108, "BGP"},
                          {4109, 4109, "OSPF"},
                          {4110, 4110, "UDP"},
                          {4111, 4111, "TCP"},
                          {4112, 4112, "802.11a"},
                          {4113, 4113, "802.11b"},
                          {4114, 4114, "802.11g"},
                          {4115, 4115, "802.11h"},
                          {4200, 4200, "NFS"},
                          {4201, 4201, "CIFS"},
                          {4202, 4202, "DAFS"},
                          {4203, 4203, "WebDAV"},
                          {4204, 4204, "HTTP"},
                          {4205, 4205, "FTP"},
                          {4300, 4300, "NDMP"},
                          {4400, 4400, "Telnet"},
                          {4401, 4401, "SSH"},
                          {4402, 4402, "SM CLP"},
                          {4403, 4403, "SMTP"},
                          {4404, 4404, "LDAP"},
                          {4405, 4405, "RDP"},
                          {4406, 4406, "HTTPS"},
                          {225, 4095, "IANA Reserved"},
                          {4407, 32767, "DMTF Reserved"},
                          {32768, 65535, "Vendor Reserved"}},
                      code);
}

}  // namespace pelk
