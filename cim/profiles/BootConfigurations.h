// The reading side of boot control: a configuration's boot sources in their
// order (CIM_OrderedComponent's AssignedSequence), its roles for the system
// (CIM_ElementSettingData), and the records the command layer shows.
#pragma once

#include "cim/core/classes/CIM_BootConfigSetting.h"
#include "cim/profiles/classes/CIM_BootSourceSetting.h"
#include "cim/profiles/classes/CIM_ElementSettingData.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// One entry of a boot order: position = place in the list, 0 boots first.
struct OrderedBootSource {
    CIMHandle<CIM_BootSourceSetting> source;
    std::uint64_t assignedSequence = 0;
};

struct BootSourceInfo {
    std::optional<std::string> InstanceID;
    std::optional<std::string> ElementName;
    std::optional<std::string> BootString;
    std::optional<std::string> BIOSBootString;
    std::optional<std::string> StructuredBootString;
    std::optional<std::uint16_t> FailThroughSupported;
    std::optional<std::string> FailThroughSupportedText;
    std::optional<std::uint64_t> AssignedSequence;
};

struct BootConfigInfo {
    std::optional<std::string> InstanceID;
    std::optional<std::string> ElementName;
    std::optional<bool> isDefault;
    std::optional<bool> isCurrent;
    // 1 next, 3 next for single use.
    std::optional<std::uint16_t> IsNext;
    // Present only with at least one source.
    std::optional<std::vector<BootSourceInfo>> bootSources;
};

// The properties every boot source is read with.
const std::vector<std::string>& bootSourcePropertyList();

// The configuration's sources by ascending AssignedSequence (unsigned; equal
// sequences keep the order the references came in; an unreadable sequence is
// 0). One references call and one getInstance per source; client errors pass,
// and a source the system says it has none of raises EReferenceNamesNoInstance.
std::vector<OrderedBootSource> changeBootOrderFromList(const CIMHandle<CIM_BootConfigSetting>& configuration);

// The role associations of a configuration (IsDefault, IsCurrent, IsNext);
// none when the system lacks them, and a failed read (SecondaryRead.h) when
// they could not be read.
std::vector<CIM_ElementSettingData> getElementSettingData(IClient* client, const COALObject& configuration);

BootSourceInfo makeBootSourceInfo(const OrderedBootSource& entry);
// With a configuration, its boot order too (a failure to read it leaves the
// sources out and is a failed read, SecondaryRead.h).
BootConfigInfo makeBootConfigInfo(const CIM_BootConfigSettingSnapshot& snapshot,
                                  const CIM_ElementSettingDataSnapshot* roles,
                                  const CIMHandle<CIM_BootConfigSetting>* configuration);

// The record of one configuration object (std::logic_error without client).
BootConfigInfo collectBootConfigs(const CIMHandle<CIM_BootConfigSetting>& configuration);
// One record per configuration of the namespace; nothing when the
// enumeration gives no result.
std::optional<std::vector<BootConfigInfo>> enumerateBootConfigsWithRoles(IClient* client);

// The name a boot device is shown by: StructuredBootString, else
// BIOSBootString, else BootString, else "N/A".
std::string bootDeviceName(const BootSourceInfo& source);

}  // namespace pelk
