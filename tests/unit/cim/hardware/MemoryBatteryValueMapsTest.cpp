// The memory, storage-extent and battery value maps at their edges: first
// and last named codes, gaps, and the reserved ranges.
#include "cim/core/StorageExtentValueMaps.h"
#include "cim/hardware/BatteryValueMaps.h"
#include "cim/hardware/MemoryValueMaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk {
namespace {

// Pairs a map function with one code and the exact text expected for it, and a single loop runs
// all the pairs. Three outcomes are kept apart: a named text, a reserved or vendor text for codes
// in those ranges, and an empty string for codes a table leaves out. The maps are plain functions
// of a 16-bit code, so no client or fixture is needed and the rows may stand in any order.
struct BatteryMapCase {
    const char* name;
    std::string (*map)(std::uint16_t);
    std::uint16_t code;
    const char* text;
};

TEST(MemoryBatteryValueMapsTest, CodesAtTheEdgesOfEveryTable)
{
    // Rows often come in pairs around a boundary: extentStatusText names 18, then 19 is "DMTF
    // Reserved", while accessText has no reserved range at 5 and returns an empty string.
    // batteryStatusText names two codes inside its vendor range: 32768 and 32771 read "Vendor
    // Specific", but 32769 is "Battery Power" and 32770 is "AC Power". The wording also differs by
    // map, with "Vendor Reserved", "Vendor Specific" and "Vendor Specified", so one shared text
    // for that range would break rows here.
    const std::vector<BatteryMapCase> cases = {
        {"errorInfo", errorInfoText, 0, ""},
        {"errorInfo", errorInfoText, 1, "Other"},
        {"errorInfo", errorInfoText, 11, "CRC Error"},
        {"errorInfo", errorInfoText, 13, "Undefined"},
        {"errorInfo", errorInfoText, 14, "Undefined"},
        {"errorInfo", errorInfoText, 15, ""},
        {"errorAccess", errorAccessText, 5, "Partial Write"},
        {"errorAccess", errorAccessText, 6, ""},
        {"errorDataOrder", errorDataOrderText, 0, "Unknown"},
        {"errorDataOrder", errorDataOrderText, 2, "Most Significant Byte First"},
        {"errorDataOrder", errorDataOrderText, 3, ""},
        {"access", accessText, 3, "Read/Write Supported"},
        {"access", accessText, 5, ""},
        {"dataOrganization", dataOrganizationText, 0, "Other"},
        {"dataOrganization", dataOrganizationText, 5, ""},
        {"extentStatus", extentStatusText, 18, "Relocating"},
        {"extentStatus", extentStatusText, 19, "DMTF Reserved"},
        {"extentStatus", extentStatusText, 32768, "Vendor Reserved"},
        {"nameFormat", nameFormatText, 12, "OS Device Name"},
        {"nameFormat", nameFormatText, 13, ""},
        {"nameNamespace", nameNamespaceText, 8, "OS Device Namespace"},
        {"nameNamespace", nameNamespaceText, 9, ""},
        {"usage", usageText, 0, ""},
        {"usage", usageText, 24, "In use as Remote Replication Pool Contributor"},
        {"usage", usageText, 25, "DMTF Reserved"},
        {"usage", usageText, 65535, "Vendor Reserved"},
        {"compressionRate", compressionRateText, 4, "Low"},
        {"compressionRate", compressionRateText, 5, "DMTF Reserved"},
        {"compressionRate", compressionRateText, 32768, "Vendor Specific"},
        {"compressionState", compressionStateText, 0, ""},
        {"compressionState", compressionStateText, 6, "DMTF Reserved"},
        {"batteryStatus", batteryStatusText, 0, ""},
        {"batteryStatus", batteryStatusText, 2, "Unknown"},
        {"batteryStatus", batteryStatusText, 14, "DMTF Reserved"},
        {"batteryStatus", batteryStatusText, 32768, "Vendor Specific"},
        {"batteryStatus", batteryStatusText, 32769, "Battery Power"},
        {"batteryStatus", batteryStatusText, 32770, "AC Power"},
        {"batteryStatus", batteryStatusText, 32771, "Vendor Specific"},
        {"chemistry", batteryChemistryText, 0, ""},
        {"chemistry", batteryChemistryText, 1, "Other"},
        {"chemistry", batteryChemistryText, 8, "Lithium Polymer"},
        {"chemistry", batteryChemistryText, 9, "DMTF Reserved"},
        {"chemistry", batteryChemistryText, 32768, "Vendor Specified"},
        {"chargingStatus", chargingStatusText, 0, "Unknown"},
        {"chargingStatus", chargingStatusText, 1, ""},
        {"chargingStatus", chargingStatusText, 4, "Idle"},
        {"chargingStatus", chargingStatusText, 5, "DMTF Reserved"},
        {"chargingStatus", chargingStatusText, 65535, "Vendor Specified"},
    };
    for (const BatteryMapCase& c : cases) {
        // Several rows share a name, so the code is printed with it to point at the failing one.
        EXPECT_EQ(c.map(c.code), c.text) << c.name << " " << c.code;
    }
}

}  // namespace
}  // namespace pelk
