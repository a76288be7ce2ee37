// The value maps of the inventory records (operating-system types, battery
// status, KVM protocol, physical packages) at their named codes and range
// bounds, and the optional-code step that applies them.
#include "cim/core/DeviceValueMaps.h"
#include "cim/core/OSTypeNames.h"
#include "cim/core/PhysicalPackageValueMaps.h"
#include "cim/core/SnapshotTexts.h"

#include <gtest/gtest.h>

#include <functional>

namespace pelk {
namespace {

// Checks the functions that turn the numeric codes of inventory records into texts, and
// mapOptionalCode, which applies such a function to a code that may be absent. Each map is run
// over Case rows placed at named codes and at the edges of ranges. A code without a text gives an
// empty string and not an error, and the list and optional forms keep that apart from a code that
// is not there at all.
struct Case {
    std::uint16_t code;
    const char* text;
};

TEST(InventoryValueMapsTest, EveryMapGivesItsTexts)
{
    struct MapRow {
        const char* name;
        // The common signature lets maps from several headers share one table. Codes are 16 bits
        // wide, so 65535 is the largest input a map can get.
        std::function<std::string(std::uint16_t)> map;
        std::vector<Case> cases;
    };
    // Range edges are tested from both sides. For batteryStatus, 13 is still named, 14 and 32767
    // are "DMTF Reserved", and 32768 begins "Vendor Specific". The kvmProtocol map changes at the
    // same upper bound but says "Vendor Specified", so the two wordings must not be merged. The
    // osType map has a gap at 112 between named codes, which gives an empty text.
    const std::vector<MapRow> rows = {
        {"osType", osTypeName,
         {{0, "Unknown"}, {1, "Other"}, {2, "MACOS"}, {36, "LINUX"}, {59, "Dedicated"}, {63, "Windows (R) Me"},
          {66, "Not Applicable"}, {70, "Microsoft Windows Server 2003 64-Bit"}, {99, "Linux 2.6.x"},
          {100, "Linux 2.6.x 64-Bit"}, {110, "eComStation 32-bitx"}, {111, "Microsoft Windows Server 2011"},
          {112, ""}, {113, "Microsoft Windows Server 2012"}, {115, "Microsoft Windows 8 64-bit"},
          {116, "Microsoft Windows Server 2012 R2"}, {117, "Microsoft Windows Server 2016"},
          {123, "Microsoft Windows 11 64-bit"}, {124, "Microsoft Windows Server 2022"}, {125, ""}, {32768, ""},
          {65535, ""}}},
        {"batteryStatus", batteryStatusToString,
         {{0, ""}, {1, "Other"}, {2, "Unknown"}, {3, "Fully Charged"}, {9, "Charging and Critical"},
          {13, "Overcharged"}, {14, "DMTF Reserved"}, {32767, "DMTF Reserved"}, {32768, "Vendor Specific"},
          {65535, "Vendor Specific"}}},
        {"kvmProtocol", kvmProtocolToString,
         {{0, "Unknown"}, {1, "Other"}, {2, "Raw"}, {3, "RDP"}, {4, "VNC-RFB"}, {5, "DMTF Reserved"},
          {32767, "DMTF Reserved"}, {32768, "Vendor Specified"}, {65535, "Vendor Specified"}}},
        {"removalConditions", removalConditionsText,
         {{0, "Unknown"}, {1, ""}, {2, "Not Applicable"}, {3, "Removable when off"}, {4, "Removable when on or off"},
          {5, ""}, {65535, ""}}},
        {"packageType", packageTypeText,
         {{0, "Unknown"}, {1, "Other"}, {3, "Chassis/Frame"}, {9, "Module/Card"}, {10, "Port/Connector"},
          {15, "Storage Media Package (e.g., Disk or Tape Drive)"}, {17, "Blade Expansion"}, {18, ""},
          {65535, ""}}},
    };
    for (const MapRow& row : rows) {
        for (const Case& c : row.cases) {
            // All maps and codes share this one check, so the streamed name and code are what
            // identify a failing case.
            EXPECT_EQ(row.map(c.code), c.text) << row.name << " " << c.code;
        }
    }
}

TEST(InventoryValueMapsTest, OSTypeListsKeepOrderAndLength)
{
    // Codes without a text keep their places as empty strings, so the text at an index still
    // belongs to the code at that index.
    EXPECT_EQ(osTypeNames({36, 112, 200}), (std::vector<std::string>{"LINUX", "", ""}));
    EXPECT_TRUE(osTypeNames({}).empty());
}

TEST(InventoryValueMapsTest, OptionalCodeReplacesTheTextOnlyWhenPresent)
{
    // The same variable goes through all four calls, so their order matters: the first absent code
    // must meet nullopt and the last one must meet the "Fan" set just before it.
    std::optional<std::string> text;
    mapOptionalCode(std::optional<std::uint16_t>(), text, packageTypeText);
    EXPECT_EQ(text, std::nullopt);
    mapOptionalCode(std::optional<std::uint16_t>(18), text, packageTypeText);
    EXPECT_EQ(text, "") << "a present code without a text gives a present, empty text";
    mapOptionalCode(std::optional<std::uint16_t>(7), text, packageTypeText);
    EXPECT_EQ(text, "Fan");
    mapOptionalCode(std::optional<std::uint16_t>(), text, packageTypeText);
    EXPECT_EQ(text, "Fan") << "an absent code leaves the text as it was";
}

}  // namespace
}  // namespace pelk
