// The PCI device record as text and as JSON: the hexadecimal identifiers,
// numbers at their full unsigned width, the base addresses, the keys written
// even when empty, and the rows an absent value hides.
#include "commands/hardware/PCIDeviceRecord.h"
#include "tests/unit/commands/PrintedRecord.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantrel {
namespace {

// Feeds a sample adapter and an empty info through makePCIDeviceDispatcher and checks the
// resulting record through toJson and printed(). The sample holds edge values, such as zero
// identifiers, numbers above the signed range and an empty text, to show that a present value is
// kept apart from an absent one. The empty info shows the opposite case, where nearly every key
// falls back to N/A and the quiet text has no rows.
pelk::PCIDeviceInfo graphicsAdapter()
{
    pelk::PCIDeviceInfo info;
    info.Name = "Display controller";
    info.DeviceID = "PCI:0000:01:00.0";
    info.VendorID = 0x10DE;
    // Zero is a real value here: it must come out as 0x0000, padded to four digits, and not as
    // N/A.
    info.PCIDeviceID = 0;
    // This identifier is written in decimal, unlike VendorID: 0x1028 is 4096 + 32 + 8 = 4136.
    info.SubsystemVendorID = 0x1028;
    info.ClassCode = 3;
    info.InterruptPin = 1;
    info.BusNumber = 1;
    // 4026531840 is 0xF0000000, above the signed 32-bit maximum of 2147483647, so a pass through a
    // signed int would turn it negative. The zero entry must stay in the list.
    info.BaseAddress = std::vector<std::uint32_t>{4026531840U, 0U};
    info.ExpansionROMBaseAddress = 4227858432U;
    info.Generation = std::numeric_limits<std::uint64_t>::max();
    info.SelfTestEnabled = true;
    // The number has an empty text beside it, and the empty text wins: the JSON value is "" and
    // not 7.
    info.DeviceSelectTiming = 7;
    info.DeviceSelectTimingText = "";
    info.EnabledStateText = "Enabled";
    info.RequestedStateText = "Not Applicable";
    info.CapabilitiesTexts = std::vector<std::string>{"Supports 66MHz", "Supports PCIe"};
    return info;
}

TEST(PCIDeviceRecordTest, JsonValues)
{
    Json::Value out;
    makePCIDeviceDispatcher(graphicsAdapter(), 0).toJson(out);
    const std::pair<const char*, const char*> expected[] = {
        {"@odata.id", "/DASH/v1/PCIDeviceCollection/PCIDevice"},
        {"@odata.type", "#PCIDevice.v1_0_0.PCIDevice"},
        {"Name", "Display controller"},
        {"VendorID", "0x10de"},
        {"PCIDeviceID", "0x0000"},
        {"SubsystemVendorID", "4136"},
        {"ClassCode", "3"},
        {"InterruptPin", "1"},
        {"ExpansionROMBaseAddress", "4227858432"},
        {"Generation", "18446744073709551615"},
        {"SelfTestEnabled", "True"},
        {"ErrorCleared", "N/A"},
        {"DeviceSelectTiming", ""},
        {"TimeOfLastReset", "N/A"},
    };
    // Indexing a non-const Json::Value with an unknown key adds a null member. Null differs from
    // every expected string, the empty one included, so a missing key still fails here.
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(out[key], value) << key;
    }
    EXPECT_EQ(out["BaseAddress"][0], "4026531840");
    EXPECT_EQ(out["BaseAddress"][1], "0");
    EXPECT_EQ(out["Capabilities"].size(), 2U);
    EXPECT_EQ(out["StatusDescriptions"], "N/A");
    EXPECT_EQ(out["InstanceNumber"], 0);
}

TEST(PCIDeviceRecordTest, AnInstanceWithoutPropertiesIsAllNotAvailable)
{
    Json::Value out;
    const PCIDevice_Dispatcher record = makePCIDeviceDispatcher({}, 3);
    record.toJson(out);
    // The total is 69. It is taken before any lookup by key, because such a lookup could itself
    // add a member.
    EXPECT_EQ(out.size(), 2U + 56U + 10U + 1U) << "identity, every text, every list and the number";
    for (const std::string& key : out.getMemberNames()) {
        if (key != "@odata.id" && key != "@odata.type" && key != "InstanceNumber") {
            EXPECT_EQ(out[key], "N/A") << key;
        }
    }
    // Even without rows, the block keeps its closing empty line after the header.
    EXPECT_EQ(printed(record, false), "\nPCI Device Instance 3\n\n");
    const std::string verbose = printed(record, true);
    EXPECT_NE(verbose.find("\nBase Address                  : N/A\n"), std::string::npos) << verbose;
    // The leading newline ties the match to the start of a row, so a longer label that merely
    // contains these words does not count. Other absent values get an N/A row in verbose text, but
    // this row is dropped.
    EXPECT_EQ(verbose.find("\nRequested State"), std::string::npos) << "never as N/A";
}

TEST(PCIDeviceRecordTest, TextRows)
{
    const PCIDevice_Dispatcher record = makePCIDeviceDispatcher(graphicsAdapter(), 0);
    const std::string quiet = printed(record, false);
    // rfind with position 0 can match only at the start, so this is a prefix test. It also shows
    // Bus Number directly after Enabled State, with no requested state between them.
    EXPECT_EQ(quiet.rfind("\nPCI Device Instance 0\nDevice ID                     : PCI:0000:01:00.0\n"
                          "Enabled State                 : Enabled\nBus Number                    : 1\n",
                          0),
              0U)
        << quiet;
    // These rows may stand anywhere in the block. Base addresses share one line, while
    // capabilities take a line each, and the empty timing text keeps its row.
    for (const char* row : {"Subsystem Vendor ID           : 4136\n", "Device Select Timing          : \n",
                            "Class Code                    : 3\n", "Vendor ID                     : 0x10de\n",
                            "Expansion ROM Base Address    : 4227858432\n",
                            "Base Address                  : 4026531840, 0\n",
                            "Capabilities                  : Supports 66MHz,\n"
                            "                                Supports PCIe\n"}) {
        EXPECT_NE(quiet.find(row), std::string::npos) << row;
    }
    EXPECT_EQ(quiet.find("\nRequested State"), std::string::npos);
    EXPECT_EQ(quiet.substr(quiet.size() - 2), "\n\n") << "an empty line closes the block";
    // Verbose text brings back the requested state, because this sample has a value for it, and
    // adds the unset transitioning state as N/A.
    const std::string verbose = printed(record, true);
    EXPECT_NE(verbose.find("Enabled State                 : Enabled\n"
                           "Requested State               : Not Applicable\n"
                           "Transitioning To State        : N/A\n"),
              std::string::npos)
        << verbose;
}

}  // namespace
}  // namespace vantrel
