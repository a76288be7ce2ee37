// The changes of a computer system whose object-layer operations come from
// other features: account creation, boot configurations and opaque data.
// Until a feature provides its operation (boot configurations, opaque data),
// the call raises EFunctionNotSupported with the operation's name, and the
// commands report it as they report any refused change.
#pragma once

#include "cim/core/classes/CIM_ComputerSystem.h"
#include "platform/Secret.h"

#include <cstdint>
#include <string>

namespace vantrel {

void createSystemAccount(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system, const std::string& userId,
                         const platform::Secret& password, const std::string& organization);
void addSystemBootConfig(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system, std::int32_t templateInstance);
void createSystemOpaqueData(const pelk::CIMHandle<pelk::CIM_ComputerSystem>& system, const std::string& name,
                            std::int32_t size, const std::string& storageLocation);

// The number readers of the change words: digits only, no overflow (-1
// otherwise); a whole signed decimal within 32 bits.
std::int32_t parseBootInstanceNumber(const std::string& word);
bool parseSize(const std::string& word, std::int32_t& size);

}  // namespace vantrel
