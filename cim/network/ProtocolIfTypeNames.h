// The display text of a protocol endpoint's ProtocolIFType: the IANA
// interface types up to 224 and the network, transport, storage and
// management protocols from 4096, with the reserved ranges around them.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

// Every code has a text, the empty one for the gaps between the protocol
// groups (4116-4199, 4206-4299, 4301-4399). "Other" stays "Other": the
// callers decide whether a companion description replaces it.
std::string protocolIfTypeName(std::uint16_t code);

}  // namespace pelk
