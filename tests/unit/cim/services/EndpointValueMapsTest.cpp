// The endpoint value maps at their range edges: the interface-type names, the
// protocol types, the TCP interface types, and the SSH, Telnet and text-flow
// maps, whose single and list forms part only in the vendor range.
#include "cim/core/ProtocolEndpointValueMaps.h"
#include "cim/services/EndpointValueMaps.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

// One question to one map. Keeping the map in the row lets maps with different ranges share a
// single table and loop.
struct EndpointMapCase {
    const char* name;
    // A plain function pointer, so a map fits here only if it takes one code and returns its text;
    // the list forms have a test of their own.
    std::string (*map)(std::uint16_t);
    std::uint16_t code;
    const char* text;
};

TEST(EndpointValueMapsTest, RangeEdges)
{
    // Rows come in pairs on both sides of an edge where the text changes: 224 is a name and 225 is
    // reserved, 4095 is reserved and 4096 is a name. Gaps are not all alike: 4116 to 4199 is
    // tested at both ends as empty, while 4407 begins a reserved range. Some codes are put to two
    // maps because the answers differ: 4111 is empty as an endpoint protocol but "TCP" as a TCP
    // interface type, and 32768 is DMTF Reserved for an SSH version but Vendor Reserved for an
    // enabled one.
    const EndpointMapCase cases[] = {
        {"ifType 0", protocolIfTypeName, 0, "Unknown"},
        {"ifType 6", protocolIfTypeName, 6, "Ethernet CSMA/CD"},
        {"ifType 224", protocolIfTypeName, 224, "Fcip"},
        {"ifType 225", protocolIfTypeName, 225, "IANA Reserved"},
        {"ifType 4095", protocolIfTypeName, 4095, "IANA Reserved"},
        {"ifType 4096", protocolIfTypeName, 4096, "IPv4"},
        {"ifType 4115", protocolIfTypeName, 4115, "802.11h"},
        {"ifType 4116", protocolIfTypeName, 4116, ""},
        {"ifType 4199", protocolIfTypeName, 4199, ""},
        {"ifType 4200", protocolIfTypeName, 4200, "NFS"},
        {"ifType 4299", protocolIfTypeName, 4299, ""},
        {"ifType 4300", protocolIfTypeName, 4300, "NDMP"},
        {"ifType 4399", protocolIfTypeName, 4399, ""},
        {"ifType 4400", protocolIfTypeName, 4400, "Telnet"},
        {"ifType 4406", protocolIfTypeName, 4406, "HTTPS"},
        {"ifType 4407", protocolIfTypeName, 4407, "DMTF Reserved"},
        {"ifType 32767", protocolIfTypeName, 32767, "DMTF Reserved"},
        {"ifType 32768", protocolIfTypeName, 32768, "Vendor Reserved"},
        {"ifType 65535", protocolIfTypeName, 65535, "Vendor Reserved"},
        {"protocol 27", endpointProtocolIFTypeName, 27, "TCP"},
        {"protocol 28", endpointProtocolIFTypeName, 28, ""},
        {"protocol 4111", endpointProtocolIFTypeName, 4111, ""},
        {"tcp 0", tcpProtocolIFTypeText, 0, ""},
        {"tcp 4096", tcpProtocolIFTypeText, 4096, ""},
        {"tcp 4300", tcpProtocolIFTypeText, 4300, ""},
        {"tcp 4301", tcpProtocolIFTypeText, 4301, "DMTF Reserved"},
        {"tcp 4406", tcpProtocolIFTypeText, 4406, "HTTPS"},
        {"tcp 4111", tcpProtocolIFTypeText, 4111, "TCP"},
        {"text flow 40000", textFlowTypeText, 40000, "Vendor Specified"},
        {"text flow 2", textFlowTypeText, 2, "Character Stream"},
        {"ssh version 32768", sshVersionText, 32768, "DMTF Reserved"},
        {"enabled ssh version 32768", enabledSSHVersionText, 32768, "Vendor Reserved"},
        {"ssh version 3", sshVersionText, 3, "SSHv2"},
        {"encryption 40000", encryptionAlgorithmText, 40000, "DMTF Reserved"},
        {"enabled encryption 40000", enabledEncryptionAlgorithmText, 40000, "Vendor Reserved"},
        {"encryption 6", encryptionAlgorithmText, 6, "SKIPJACK"},
        {"terminal 2", terminalModeText, 2, "VT100"},
        {"terminal 3", terminalModeText, 3, "ANSI"},
        {"terminal 32767", terminalModeText, 32767, "DMTF Reserved"},
        {"terminal 32768", terminalModeText, 32768, "Vendor Reserved"},
        {"display 3", characterDisplayModeText, 3, "Stream"},
    };
    for (const EndpointMapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The map returns a std::string, so this compares the characters and not the pointers; an
        // empty text in the row means that the map knows no name for the code.
        EXPECT_EQ(c.map(c.code), c.text);
    }
}

TEST(EndpointValueMapsTest, ListFormsMapEachElementInOrder)
{
    // The input is out of order on purpose: a sorted result would put "SSHv1" first. The middle
    // code shows that the list form uses the vendor text, as the single form for enabled versions
    // does.
    EXPECT_EQ(enabledSSHVersionTexts({3, 40000, 2}), (std::vector<std::string>{"SSHv2", "Vendor Reserved", "SSHv1"}));
    // No codes give an empty list, not a list with one empty text.
    EXPECT_EQ(enabledEncryptionAlgorithmTexts({}), std::vector<std::string>{});
    EXPECT_EQ(enabledTerminalModeTexts({3, 2}), (std::vector<std::string>{"ANSI", "VT100"}));
    EXPECT_EQ(enabledCharacterDisplayModeTexts({2}), std::vector<std::string>{"Console"});
}

}  // namespace
}  // namespace pelk
