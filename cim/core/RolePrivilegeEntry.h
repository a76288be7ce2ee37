// One privilege of a role as the role commands read and edit it, and the
// display texts of the privileges' code lists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

struct RolePrivilegeEntry {
    std::int32_t activity = 1;  // a code of Activities (activityText)
    std::string qualifier;      // a value of ActivityQualifiers
    std::int32_t qualifierFormat = 2;
    std::string activityText;
    std::string qualifierFormatText;
    std::string instanceId;
    std::string elementName;
    // A privilege read from a role grants one permission per index of its
    // lists: Activities[i] on ActivityQualifiers[i] in QualifierFormats[i].
    // The scalars above keep only its last index, so editing and sending go
    // through the lists; an entry made from a permission word leaves them empty.
    std::vector<std::uint16_t> activities;
    std::vector<std::string> activityQualifiers;
    std::vector<std::uint16_t> qualifierFormats;
};

// Whether the entry grants `activity` on exactly `qualifier`: at some index
// of its lists, or, for an entry without lists, through its scalars.
bool grantsPermission(const RolePrivilegeEntry& entry, std::int32_t activity, const std::string& qualifier);
// Takes the first index granting `activity` on `qualifier` out of the entry's
// lists. True when the entry still grants something; false when nothing is
// left of it (an entry without lists, or its last permission), so the caller
// drops the whole entry.
bool withdrawPermission(RolePrivilegeEntry& entry, std::int32_t activity, const std::string& qualifier);

// CIM_Privilege.Activities: 1 "Other" ... 7 "Execute", 8-15999 "DMTF Reserved",
// 16000 and up "Vendor Reserved", 0 the empty text.
std::string activityText(std::uint16_t code);
// CIM_Privilege.QualifierFormats: 2 "Class Name" ... 11 "Packets", 12-15999
// "DMTF Reserved", 16000 and up "Vendor Reserved", 0 and 1 the empty text.
std::string qualifierFormatText(std::uint16_t code);

}  // namespace pelk
