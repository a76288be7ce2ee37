// The texts of a KVM redirection access point: its protocol, with the maker's
// two vendor codes, and its OperatingStatus, which carries the user-consent
// state of a KVM session in five vendor values.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

inline constexpr std::uint16_t kKVMConsentRequested = 32769;
inline constexpr std::uint16_t kKVMConsentNotGranted = 32770;
inline constexpr std::uint16_t kKVMConsentNoInput = 32771;
inline constexpr std::uint16_t kKVMConsentGranted = 32772;
inline constexpr std::uint16_t kKVMConsentNotApplicable = 32773;

// 32768 "VNC-RFB-DWB", 32769 "VNC-RFB-BDA", else kvmProtocolToString.
std::string kvmProtocolText(std::uint16_t value);
// The five consent texts, else operatingStatusText.
std::string kvmOperatingStatusText(std::uint16_t value);
// What the KVM info record shows: the consent texts, "N/A" from 32774 up,
// operatingStatusText below.
std::string kvmInfoOperatingStatusText(std::uint16_t value);

}  // namespace pelk
