// The changes of a computer system whose object-layer operations come from
// other features: account creation, boot configurations and opaque data.
#pragma once

#include "cim/core/classes/CIM_ComputerSystem.h"
#include "platform/Secret.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

void createSystemAccount(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system, const std::string& userId,
                         const platform::Secret& password, const std::string& organization);
// "bootconfig add": a new configuration from the system's configuration at
// `templateInstance`, made the default and/or the next one, with the boot
// sources at `orderWords` (positions in the template's order) first. The
// template and every position are checked before anything is created.
struct BootConfigRequest {
    std::int32_t templateInstance = 0;
    bool makeDefault = false;
    bool makeNext = false;
    std::vector<std::string> orderWords;
};
enum class BootConfigAdded { added, invalidInstance, invalidOrderIndex };
// Failures of the managed system raise.
BootConfigAdded addSystemBootConfig(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system,
                                    const BootConfigRequest& request);
// The request of the command words: word 2 the template's number, words 3
// and 4 "true" for the default and next roles, words 5 on the positions.
// Nothing when word 2 is not a number (parseBootInstanceNumber).
std::optional<BootConfigRequest> readBootConfigRequest(const std::vector<std::string>& words);
// "opaquemanagementdata create": a new element of `size` bytes owned by the
// connection's user, on the storage extent called `storageLocation` when one
// is (empty: the service's choice). Failures of the managed system raise.
void createSystemOpaqueData(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system, const std::string& name,
                            std::uint64_t size, const std::string& storageLocation);

// The number readers of the change words: digits only, no overflow (-1
// otherwise); a size in bytes, digits only within 64 bits (parseByteCount).
std::int32_t parseBootInstanceNumber(const std::string& word);
bool parseSize(const std::string& word, std::uint64_t& size);

}  // namespace vantrel
