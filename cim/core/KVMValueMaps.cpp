// The KVM access point's protocol and consent texts.
#include "cim/core/KVMValueMaps.h"

#include "cim/core/CodeRanges.h"
#include "cim/core/DeviceValueMaps.h"
#include "cim/core/ValueMaps.h"

namespace pelk {

namespace {

std::string kvmConsentText(std::uint16_t value)
{
    return lookupCode({{kKVMConsentRequested, kKVMConsentRequested, "Consent requested from user, waiting for response"},
                       {kKVMConsentNotGranted, kKVMConsentNotGranted, "Consent not granted"},
                       {kKVMConsentNoInput, kKVMConsentNoInput, "No input given by user within stipulated time"},
                       {kKVMConsentGranted, kKVMConsentGranted, "Consent granted"},
                       {kKVMConsentNotApplicable, kKVMConsentNotApplicable, "Consent is not applicable"}},
                      value);
}

// The range test holds because the five consent codes run without a gap from 32769 to 32773; a new
// code outside that run needs this test changed as well as a row in kvmConsentText.
bool isKVMConsentCode(std::uint16_t value)
{
    return value >= kKVMConsentRequested && value <= kKVMConsentNotApplicable;
}

}  // namespace

std::string kvmProtocolText(std::uint16_t value)
{
    // 32769 is a protocol here but "Consent requested" in an operating status, so the two
    // properties' codes must not share a table.
    if (value == 32768) return "VNC-RFB-DWB";
    if (value == 32769) return "VNC-RFB-BDA";
    return kvmProtocolToString(value);
}

std::string kvmOperatingStatusText(std::uint16_t value)
{
    return isKVMConsentCode(value) ? kvmConsentText(value) : operatingStatusText(value);
}

std::string kvmInfoOperatingStatusText(std::uint16_t value)
{
    if (isKVMConsentCode(value)) return kvmConsentText(value);
    // Consent codes have already returned, so 32774 gives "N/A" while 32768 still goes to
    // operatingStatusText.
    return value > kKVMConsentNotApplicable ? "N/A" : operatingStatusText(value);
}

}  // namespace pelk
