// The protocol endpoint value maps.
#include "cim/core/ProtocolEndpointValueMaps.h"

#include "cim/core/CodeRanges.h"

#include <array>

namespace pelk {

namespace {

// Codes 0 to 224 in order: the interface types of the IANA ifType registry
// under their descriptive names.
constexpr std::array<const char*, 225> kIanaInterfaceTypes = {
    "Unknown", "Other", "Regular 1822", "HDH 1822", "DDN X.25", "RFC877 X.25", "Ethernet CSMA/CD",
    "ISO 802.3 CSMA/CD", "ISO 802.4 Token Bus", "ISO 802.5 Token Ring", "ISO 802.6 MAN", "StarLAN",
    "Proteon 10Mbit", "Proteon 80Mbit", "HyperChannel", "FDDI", "LAP-B", "SDLC", "DS1", "E1", "Basic ISDN",
    "Primary ISDN", "Proprietary Point-to-Point Serial", "PPP", "Software Loopback", "EON", "Ethernet 3Mbit",
    "NSIP", "SLIP", "Ultra", "DS3", "SIP", "Frame Relay", "RS-232", "Parallel", "ARCNet", "ARCNet Plus", "ATM",
    "MIO X.25", "SONET", "X.25 PLE", "ISO 802.211c", "LocalTalk", "SMDS DXI", "Frame Relay Service", "V.35", "HSSI",
    "HIPPI", "Modem", "AAL5", "SONET Path", "SONET VT", "SMDS ICIP", "Proprietary Virtual/Internal",
    "Proprietary Multiplexor", "IEEE 802.12", "Fibre Channel", "HIPPI Interface", "Frame Relay Interconnect",
    "ATM Emulated LAN for 802.3", "ATM Emulated LAN for 802.5", "ATM Emulated Circuit", "Fast Ethernet (100BaseT)",
    "ISDN", "V.11", "V.36", "G703 at 64K", "G703 at 2Mb", "QLLC", "Fast Ethernet 100BaseFX", "Channel",
    "IEEE 802.11", "IBM 260/370 OEMI Channel", "ESCON", "Data Link Switching", "ISDN S/T Interface",
    "ISDN U Interface", "LAP-D", "IP Switch", "Remote Source Route Bridging", "ATM Logical", "DS0", "DS0 Bundle",
    "BSC", "Async", "Combat Net Radio", "ISO 802.5r DTR", "Ext Pos Loc Report System",
    "AppleTalk Remote Access Protocol", "Proprietary Connectionless", "ITU X.29 Host PAD", "ITU X.3 Terminal PAD",
    "Frame Relay MPI", "ITU X.213", "ADSL", "RADSL", "SDSL", "VDSL", "ISO 802.5 CRFP", "Myrinet",
    "Voice Receive and Transmit", "Voice Foreign Exchange Office", "Voice Foreign Exchange Service",
    "Voice Encapsulation", "Voice over IP", "ATM DXI", "ATM FUNI", "ATM IMA", "PPP Multilink Bundle",
    "IP over CDLC", "IP over CLAW", "Stack to Stack", "Virtual IP Address", "MPC", "IP over ATM",
    "ISO 802.5j Fibre Token Ring", "TDLC", "Gigabit Ethernet", "HDLC", "LAP-F", "V.37", "X.25 MLP",
    "X.25 Hunt Group", "Transp HDLC", "Interleave Channel", "FAST Channel", "IP (for APPN HPR in IP Networks)",
    "CATV MAC Layer", "CATV Downstream", "CATV Upstream", "Avalon 12MPP Switch", "Tunnel", "Coffee",
    "Circuit Emulation Service", "ATM SubInterface", "Layer 2 VLAN using 802.1Q", "Layer 3 VLAN using IP",
    "Layer 3 VLAN using IPX", "Digital Power Line", "Multimedia Mail over IP", "DTM", "DCN", "IP Forwarding",
    "MSDSL", "IEEE 1394", "IF-GSN/HIPPI-6400", "DVB-RCC MAC Layer", "DVB-RCC Downstream", "DVB-RCC Upstream",
    "ATM Virtual", "MPLS Tunnel", "SRP", "Voice over ATM", "Voice over Frame Relay", "ISDL", "Composite Link",
    "SS7 Signaling Link", "Proprietary P2P Wireless", "Frame Forward", "RFC1483 Multiprotocol over ATM", "USB",
    "IEEE 802.3ad Link Aggregate", "BGP Policy Accounting", "FRF .16 Multilink FR", "H.323 Gatekeeper",
    "H.323 Proxy", "MPLS", "Multi-Frequency Signaling Link", "HDSL-2", "S-HDSL", "DS1 Facility Data Link",
    "Packet over SONET/SDH", "DVB-ASI Input", "DVB-ASI Output", "Power Line", "Non Facility Associated Signaling",
    "TR008", "GR303 RDT", "GR303 IDT", "ISUP", "Proprietary Wireless MAC Layer", "Proprietary Wireless Downstream",
    "Proprietary Wireless Upstream", "HIPERLAN Type 2", "Proprietary Broadband Wireless Access Point to Mulipoint",
    "SONET Overhead Channel", "Digital Wrapper Overhead Channel", "ATM Adaptation Layer 2", "Radio MAC",
    "ATM Radio", "Inter Machine Trunk", "MVL DSL", "Long Read DSL", "Frame Relay DLCI Endpoint", "ATM VCI Endpoint",
    "Optical Channel", "Optical Transport", "Proprietary ATM", "Voice over Cable", "Infiniband", "TE Link",
    "Q.2931", "Virtual Trunk Group", "SIP Trunk Group", "SIP Signaling", "CATV Upstream Channel", "Econet",
    "FSAN 155Mb PON", "FSAN 622Mb PON", "Transparent Bridge", "Line Group", "Voice E&M Feature Group",
    "Voice FGD EANA", "Voice DID", "MPEG Transport", "6To4", "GTP", "Paradyne EtherLoop 1", "Paradyne EtherLoop 2",
    "Optical Channel Group", "HomePNA", "GFP", "ciscoISLvlan", "actelisMetaLOOP", "Fcip",
};

}  // namespace

// Answers in two stages: the dense codes 0 to 224 by position in kIanaInterfaceTypes, the sparse
// ones above by a search through ranges. So 6 gives "Ethernet CSMA/CD" from the array, and 4111
// gives "TCP" from the ranges. The numbering is not that of endpointProtocolIFTypeName, where 6 is
// "DECnet" and TCP is 27; a code must go to the function of the property it was read from.
std::string protocolIfTypeName(std::uint16_t code)
{
    // The array is asked first, so it wins over the ranges for any code it holds. Its size is also
    // where the first range begins: 224 gives "Fcip", the last entry, and 225 falls through to
    // "IANA Reserved". If the array grows, move the start of that range with it so that the two
    // still meet.
    if (code < kIanaInterfaceTypes.size()) {
        return kIanaInterfaceTypes[code];
    }
    // Each row holds the first code, the last code and the text, with both ends included, which is
    // why a single code is written twice. No two rows overlap, so their order does not affect the
    // result. The rows leave gaps between the named groups: 4116 to 4199, 4206 to 4299 and 4301 to
    // 4399 are in no row, and get whatever lookupCode answers for a code it can't match. The "DMTF
    // Reserved" row starts at 4407, right after HTTPS, so a name added from there on needs that
    // row's start moved or split.
    return lookupCode({{225, 4095, "IANA Reserved"},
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
                       {4407, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

// A separate, compact numbering from 0 to 27 with no reserved ranges: a code from 28 up gives the
// empty text, where protocolIfTypeName would still name many of them. For instance 4111 is "TCP"
// there and empty here.
std::string endpointProtocolIFTypeName(std::uint16_t code)
{
    // Position is the code, so 2 is "IPv4", 14 "Ethernet" and 27 "TCP". The names resemble those
    // of the larger table, but their places do not; entries can't be copied across by index.
    static constexpr std::array<const char*, 28> kProtocolTypes = {
        "Unknown", "Other", "IPv4", "IPv6", "IPX", "AppleTalk", "DECnet", "SNA", "CONP", "CLNP",
        "VINES", "XNS", "ATM", "Frame Relay", "Ethernet", "TokenRing", "FDDI", "Infiniband", "Fibre Channel",
        "ISDN BRI Endpoint", "ISDN B Channel Endpoint", "ISDN D Channel Endpoint", "IPv4/v6", "BGP", "OSPF",
        "MPLS", "UDP", "TCP"};
    return code < kProtocolTypes.size() ? kProtocolTypes[code] : std::string();
}

// Uses the numbers of protocolIfTypeName but names only the few that this list holds. The same
// code can therefore read differently in the two: 4400 is "Telnet" there and "DMTF Reserved" here,
// while 4110, "UDP" there, is in no row here.
std::string tcpProtocolIFTypeText(std::uint16_t code)
{
    // 4406 is in two rows, its own and the 4301 to 32767 range, so its text depends on which
    // matching row lookupCode takes; the named row stands ahead of the range. No other code is
    // held twice. Codes 0, 2 to 224, 4096 to 4110, 4112 to 4203 and 4205 to 4300 match no row and
    // get lookupCode's answer for an unmatched code.
    return lookupCode({{1, 1, "Other"},
                       {4111, 4111, "TCP"},
                       {4204, 4204, "HTTP"},
                       {4406, 4406, "HTTPS"},
                       {225, 4095, "IANA Reserved"},
                       {4301, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

}  // namespace pelk
