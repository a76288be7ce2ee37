// The physical asset record as text and as JSON for a memory module and a
// slot, and the rules by which the element's class decides its memory and
// version texts.
#include "commands/hardware/PhysicalAssetRecord.h"
#include "core/CommandContext.h"
#include "tests/unit/commands/PrintedRecord.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Runs sample assets through makePhysicalAssetDispatcher and checks the record's printed text, its
// JSON and, in the class table, its fields directly. The creation class name steers the result: it
// decides whether a value is taken over, replaced by N/A or left as an empty text. N/A reaches
// JSON and verbose text, while an empty text drops both the key and the row. dimm() and slot()
// supply the two full samples, and the later tests vary the class or start from an almost empty
// info.
pelk::PhysicalAssetInfo dimm()
{
    pelk::PhysicalAssetInfo info;
    info.CreationClassName = "CIM_PhysicalMemory";
    info.ElementName = "DIMM 0";
    info.Manufacturer = "Samsung";
    info.Tag = "DIMM0";
    info.MemoryTypeText = "DDR4";
    info.SpeedText = "3200 nanosecond";
    info.CapacityText = "8.000 GB";
    info.BankLabel = "BANK 0";
    info.FormFactorText = "DIMM";
    info.FRUInfoSupported = true;
    return info;
}

// Sets no manufacturer, memory or version values, so whatever the record shows for those comes
// from the rules for the slot class.
pelk::PhysicalAssetInfo slot()
{
    pelk::PhysicalAssetInfo info;
    info.CreationClassName = "CIM_Slot";
    info.ElementName = "PCIe x16 slot 1";
    info.Tag = "Slot-PCIe1";
    info.Number = 1;
    info.ConnectorLayoutText = "PCI-E x16";
    info.ConnectorTypeTexts = std::vector<std::string>{"CXL Flexbus 1.0", "Other"};
    info.FRUInfoSupported = false;
    return info;
}

TEST(PhysicalAssetRecordTest, MemoryModuleAsTextAndJson)
{
    const PhysicalAsset_Dispatcher record = makePhysicalAssetDispatcher(dimm(), 1);
    // Model is unset, so it has no row in quiet text, although the JSON below carries it as N/A.
    EXPECT_EQ(printed(record, false),
              "\nAsset Instance 1\n"
              "Element Name                : DIMM 0\n"
              "Manufacturer                : Samsung\n"
              "Tag                         : DIMM0\n"
              "Memory Type                 : DDR4\n"
              "Memory Speed                : 3200 nanosecond\n"
              "Memory Capacity             : 8.000 GB\n"
              "Memory Bank Label           : BANK 0\n"
              "Memory FormFactor           : DIMM\n"
              "Can be FRUed ?              : Yes\n");
    Json::Value out;
    record.toJson(out);
    EXPECT_EQ(out["@odata.id"], "/DASH/v1/PhysicalAssetCollection/PhysicalAsset");
    EXPECT_EQ(out["@odata.type"], "#PhysicalAsset.v1_0_0.PhysicalAsset");
    // The JSON name is the fixed word for the record type, not the element name "DIMM 0".
    EXPECT_EQ(out["Name"], "PhysicalAsset");
    EXPECT_EQ(out["MemoryCapacity"], "8.000 GB");
    EXPECT_EQ(out["MemoryFormFactor"], "DIMM");
    EXPECT_EQ(out["Model"], "N/A");
    EXPECT_EQ(out["CanbeFRUed"], "Yes");
    EXPECT_EQ(out["InstanceNumber"].asInt(), 1);
    // These keys belong to other kinds of asset or are empty for this class. isMember only looks,
    // whereas indexing with [] would add the key being tested for.
    for (const char* absent : {"SlotNumber", "ConnectorType", "Version", "IsHostingBoard", "ChassisType"}) {
        EXPECT_FALSE(out.isMember(absent)) << absent;
    }
}

TEST(PhysicalAssetRecordTest, SlotAsTextAndJson)
{
    const PhysicalAsset_Dispatcher record = makePhysicalAssetDispatcher(slot(), 4);
    EXPECT_EQ(printed(record, false),
              "\nAsset Instance 4\n"
              "Element Name                : PCIe x16 slot 1\n"
              "Tag                         : Slot-PCIe1\n"
              "Can be FRUed ?              : No\n"
              "Slot Number                 : 1\n"
              "Connector Layout            : PCI-E x16\n"
              "Connector Type              : CXL Flexbus 1.0,\n"
              "                              Other\n");
    // For a slot, speed and capacity are N/A and so appear in verbose text, while the memory type
    // is an empty text and stays hidden. Both kinds look the same in quiet text.
    const std::string verbose = printed(record, true);
    EXPECT_NE(verbose.find("Memory Speed                : N/A\n"), std::string::npos);
    EXPECT_NE(verbose.find("Memory Capacity             : N/A\n"), std::string::npos);
    EXPECT_EQ(verbose.find("Memory Type"), std::string::npos) << "empty rows stay out even verbose";

    Json::Value out;
    record.toJson(out);
    // The type is checked separately because asInt also converts other types: a JSON true would
    // give 1 as well.
    EXPECT_TRUE(out["SlotNumber"].isIntegral());
    EXPECT_EQ(out["SlotNumber"].asInt(), 1);
    // ASSERT stops the test here, since indexing a value that is neither an array nor null by
    // position is an error in JsonCpp.
    ASSERT_TRUE(out["ConnectorType"].isArray());
    EXPECT_EQ(out["ConnectorType"][1], "Other");
    EXPECT_EQ(out["MemorySpeed"], "N/A");
    EXPECT_EQ(out["MemoryCapacity"], "N/A");
    EXPECT_FALSE(out.isMember("MemoryType"));
    EXPECT_FALSE(out.isMember("Version"));
}

TEST(PhysicalAssetRecordTest, TheClassDecidesTheMemoryAndVersionTexts)
{
    struct ClassCase {
        std::optional<std::string> className;
        const char* version;
        const char* memorySpeed;
    };
    // A card has N/A because the loop gives it no version; chassis and chip pass A01 through; a
    // physical package drops the version but keeps N/A for speed. A rack, an absent class and the
    // lower-case "cim_card" leave all of these empty, so the class name is matched with its case.
    const ClassCase cases[] = {
        {"CIM_Card", "N/A", "N/A"},    {"CIM_Chassis", "A01", "N/A"}, {"CIM_Chip", "A01", "N/A"},
        {"CIM_PhysicalPackage", "", "N/A"}, {"CIM_Rack", "", ""},       {std::nullopt, "", ""},
        {"cim_card", "", ""},
    };
    for (const ClassCase& c : cases) {
        // Each case starts with the full memory values of dimm(), such as "3200 nanosecond", so an
        // N/A or empty result must come from the class and not from missing input.
        pelk::PhysicalAssetInfo info = dimm();
        info.CreationClassName = c.className;
        // An absent optional compares unequal to the literal, so the case without a class also
        // gets a version and shows that it is dropped.
        if (c.className != "CIM_Card") {
            info.Version = "A01";
        }
        const PhysicalAsset_Dispatcher record = makePhysicalAssetDispatcher(info, 0);
        const std::string what = c.className.value_or("<none>");
        EXPECT_EQ(record.version, c.version) << what;
        EXPECT_EQ(record.memorySpeed, c.memorySpeed) << what;
        // Capacity is held to the speed's expected value because both follow the same rule in all
        // these cases.
        EXPECT_EQ(record.memoryCapacity, c.memorySpeed) << what;
        EXPECT_EQ(record.memoryType, "") << what << ": memory texts belong to physical memory only";
        EXPECT_EQ(record.memoryBankLabel, "") << what;
    }
}

TEST(PhysicalAssetRecordTest, RackShowsItsTypeAndNoSlotRowEvenVerbose)
{
    pelk::PhysicalAssetInfo info;
    info.CreationClassName = "CIM_Rack";
    info.TypeOfRackText = "Telco";
    // Verbose text is the stricter check: a field that was N/A would show up as a row, so the
    // missing rows prove that the rack's slot, version and memory texts are empty. Element Name,
    // in contrast, stays as N/A.
    const std::string text = printed(makePhysicalAssetDispatcher(info, 0), true);
    EXPECT_NE(text.find("Rack Type                   : Telco\n"), std::string::npos);
    EXPECT_EQ(text.find("Slot Number"), std::string::npos);
    EXPECT_EQ(text.find("Version"), std::string::npos);
    EXPECT_EQ(text.find("Memory"), std::string::npos);
    EXPECT_NE(text.find("Element Name                : N/A\n"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
