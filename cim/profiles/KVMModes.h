// The KVM modes the platform offers, as the maker's KVM capabilities class
// lists them, and whether the Windows Recovery KVM is among them.
#pragma once

#include "wsman/IClient.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

inline constexpr const char* kKVMCapabilitiesClass = "Vorn_KVMCapabilities";

// The texts of "SupportedKVMModes" of the first instance, as sent. Never
// throws: any failure, or no instance, gives an empty list.
std::vector<std::string> getSupportedKVMModes(IClient* client);
// True when some mode is exactly "5"; when the modes could not be read, that
// read's failure is raised (raiseNotedFailure) rather than "not supported".
bool isWinREKVMSupported(IClient* client);
// The name of each mode that reads as a decimal number, in order.
std::vector<std::string> getSupportedKVMModeNames(IClient* client);
// "Other", "Unknown", "BootToBios", "OnDemandKVM", "WinREKVM" for 1 to 5,
// the empty text for any other code.
std::string kvmModeName(std::uint16_t code);

}  // namespace pelk
