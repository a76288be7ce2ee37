// The changing side of boot control: the order of a configuration's boot
// sources (ChangeBootOrder) and its role for the next boots
// (SetBootConfigRole of the boot service).
#pragma once

#include "cim/profiles/BootConfigurations.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace pelk {

// The roles as the Boot Control profile numbers them.
enum class BootRole : std::uint16_t { isDefault = 0, isNext = 1, isNextSingleUse = 2 };

// Sends the sources of `wanted` first (matched to the configuration's
// `current` sources by InstanceID), then every other current source in its
// order. `current` is the order the caller read to choose `wanted`
// (changeBootOrderFromList): it is not read again. EFunctionReturnedWithFailure
// for a non-zero answer.
void changeBootOrder(const CIMHandle<CIM_BootConfigSetting>& configuration,
                     const std::vector<OrderedBootSource>& current, const std::vector<OrderedBootSource>& wanted);

// 0 on success; 4096 without a boot service or when the job it started
// ended other than completed; otherwise the method's own code. A job that
// had not ended when its wait did raises EJobNotEnded, a 4096 answer that
// names no job EJobNotNamed, a job whose reads failed EJobNotRead: the
// system may still make the change.
std::uint32_t setBootConfigRole(const CIMHandle<CIM_BootConfigSetting>& configuration, BootRole role);

// setBootConfigRole with the role, raising EFunctionNotSupported for 4096 and
// EFunctionReturnedWithFailure for every other failing code; its job's
// failures pass.
void setDefaultBoot(const CIMHandle<CIM_BootConfigSetting>& configuration);
void setNextBoot(const CIMHandle<CIM_BootConfigSetting>& configuration);
void setNextSingleUseBoot(const CIMHandle<CIM_BootConfigSetting>& configuration);

}  // namespace pelk
