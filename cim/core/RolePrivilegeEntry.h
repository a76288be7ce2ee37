// One privilege of a role as the role commands read and edit it, and the
// display texts of the privileges' code lists.
#pragma once

#include <cstdint>
#include <string>

namespace pelk {

struct RolePrivilegeEntry {
    std::int32_t activity = 1;  // a code of Activities (activityText)
    std::string qualifier;      // a value of ActivityQualifiers
    std::int32_t qualifierFormat = 2;
    std::string activityText;
    std::string qualifierFormatText;
    std::string instanceId;
    std::string elementName;
};

// CIM_Privilege.Activities: 1 "Other" ... 7 "Execute", 8-15999 "DMTF Reserved",
// 16000 and up "Vendor Reserved", 0 the empty text.
std::string activityText(std::uint16_t code);
// CIM_Privilege.QualifierFormats: 2 "Class Name" ... 11 "Packets", 12-15999
// "DMTF Reserved", 16000 and up "Vendor Reserved", 0 and 1 the empty text.
std::string qualifierFormatText(std::uint16_t code);

}  // namespace pelk
