// Display texts of CIM_Privilege's Activities and QualifierFormats codes.
#include "cim/core/RolePrivilegeEntry.h"

#include <array>

namespace pelk {

namespace {

// The first code of the vendor range, shared by both lookups below so that they split their
// unnamed codes at the same point: 15999 is still DMTF's, 16000 a vendor's.
constexpr std::uint16_t kVendorReservedFrom = 16000;

}  // namespace

// Named codes come from the table and the rest from a range, so an unnamed code gives a reserved
// text; only 0 gives the empty one.
std::string activityText(std::uint16_t code)
{
    static constexpr std::array<const char*, 8> kTexts = {"",     "Other", "Create", "Delete",
                                                          "Detect", "Read", "Write", "Execute"};
    if (code < kTexts.size()) {
        return kTexts[code];
    }
    // Reached for codes from 8 up, the table having answered the lower ones.
    return code < kVendorReservedFrom ? "DMTF Reserved" : "Vendor Reserved";
}

// The same two steps as activityText with a longer table. Both 0 and 1 give the empty text here,
// and the reserved texts start at 12.
std::string qualifierFormatText(std::uint16_t code)
{
    // The two empty entries keep "Class Name" at code 2.
    static constexpr std::array<const char*, 12> kTexts = {"",
                                                           "",
                                                           "Class Name",
                                                           "<Class.>Property",
                                                           "<Class.>Method",
                                                           "Object Reference",
                                                           "Namespace",
                                                           "URL",
                                                           "Directory/File Name",
                                                           "Command Line Instruction",
                                                           "SCSI Command",
                                                           "Packets"};
    if (code < kTexts.size()) {
        return kTexts[code];
    }
    return code < kVendorReservedFrom ? "DMTF Reserved" : "Vendor Reserved";
}

}  // namespace pelk
