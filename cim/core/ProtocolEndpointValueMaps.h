// Display texts of the codes every protocol endpoint carries: its protocol
// type, its interface type (the IANA ifType numbers and the DMTF protocol
// numbers above them) and the interface type of a TCP endpoint. Pure
// functions; every 16-bit code is accepted.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// ProtocolIFType of any protocol endpoint: 0 "Unknown" ... 224 "Fcip",
// 225-4095 "IANA Reserved", the named protocols from 4096 to 4406,
// 4407-32767 "DMTF Reserved", from 32768 "Vendor Reserved"; the unnamed gaps
// between 4116 and 4399 give the empty text.
std::string protocolIfTypeName(std::uint16_t code);

// ProtocolType of a protocol endpoint: 0 "Unknown" to 27 "TCP"; above 27 the
// empty text.
std::string endpointProtocolIFTypeName(std::uint16_t code);

// ProtocolIFType of a TCP endpoint: the IP-transport rows only.
std::string tcpProtocolIFTypeText(std::uint16_t code);

}  // namespace pelk
