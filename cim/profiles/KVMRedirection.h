// KVM redirection access points: selection by instance number, the record
// the command layer prints for one (the access point with three values of the
// system's redirection service), and the lookup of that service.
#pragma once

#include "cim/core/KVMRedirectionHandle.h"
#include "cim/services/classes/CIM_RedirectionService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct KVMRedirectionInfo : CIM_KVMRedirectionSAPSnapshot {
    // From the first redirection service, when it lists requested states.
    std::optional<std::uint16_t> MaxCurrentEnabledSAPs;
    std::optional<std::vector<std::string>> RedirectionServiceTypeTexts;
    std::optional<std::string> SharingModeText;
};

// The three values kept from the redirection service.
struct KVMServiceValues {
    std::optional<std::uint16_t> maxCurrentEnabledSAPs;
    std::optional<std::vector<std::string>> serviceTypeTexts;
    std::optional<std::string> sharingModeText;
};

// The snapshot with its OperatingStatus text computed again for the record
// ("N/A" for the vendor values past the consent codes) and the service values.
KVMRedirectionInfo makeKVMRedirectionInfo(const CIM_KVMRedirectionSAPSnapshot& snapshot,
                                          const KVMServiceValues& service);

// The first redirection service of the system into `service`; true when it
// lists requested states. No service: false, `service` untouched.
bool findRedirectionService(const KVMRedirectionHandle& handle, CIM_RedirectionService& service);

// The record of the handle's access point.
KVMRedirectionInfo getKVMRedirectionInfo(const KVMRedirectionHandle& handle);
// The record, or nothing when the handle holds no access point.
std::optional<KVMRedirectionInfo> getRedirectionInfo(const KVMRedirectionHandle& handle);

// One record per access point in enumeration order; nothing when the
// enumeration gave no result.
std::optional<std::vector<KVMRedirectionInfo>> collectKVMRedirectionInfo(IClient* client);
std::vector<KVMRedirectionInfo> getKVMRedirectionInfos(IClient* client);

// The access point at `instance` (from 0), selected afresh. Not found (or any
// failure of the walk) gives an empty handle; "KVM Redirection instance
// invalid" goes to the KVM information stream when the number is past the
// end, "KVM Redirection enumeration failed" with `verbose` when there is none.
KVMRedirectionHandle selectKVMRedirectionSAP(IClient* client, std::int32_t instance, bool verbose);

}  // namespace pelk
