// The physical computer system view record as text and as JSON: its keys,
// the rows and lists an absent, empty or "unknown" value keeps or hides, the
// layout of a list, and numbers beyond 32 bits.
#include "commands/hardware/PhysicalComputerSystemViewRecord.h"
#include "tests/unit/commands/PrintedRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <set>

namespace vantrel {
namespace {

using Texts = std::vector<std::string>;

// Sends sample views through makePhysicalComputerSystemViewDispatcher and checks what the record
// prints and what toJson writes. desktopView() fills a spread of texts, numbers, a flag and lists;
// the other tests use an empty info, a copy widened to the limits of the integer types, or just a
// few empty and unknown values. Together they show that text and JSON treat the same value
// differently: quiet text hides it, verbose text may replace it by N/A, and JSON keeps it, drops
// its key or writes an empty array.
pelk::PhysicalComputerSystemViewInfo desktopView()
{
    pelk::PhysicalComputerSystemViewInfo info;
    info.InstanceID = "DASHSIM:PhysicalComputerSystemView";
    // A present false is a value of its own and prints as No; it must not be taken for an absent
    // flag.
    info.FRUInfoSupported = false;
    info.Manufacturer = "Norvex";
    info.NumberOfProcessors = 2;
    info.ProcessorFamilyText = "Intel(R) Core(TM) i7 processor";
    info.ProcessorMaxClockSpeed = 4900;
    info.MemoryBlockSize = 1;
    // This is 2 to the power of 33. Cut to 32 bits it would become 0, so the exact figure in the
    // output proves that the full width is kept.
    info.MemoryNumberOfBlocks = 8589934592ULL;
    info.EnabledStateText = "Enabled";
    info.PowerUtilizationModesSupportedTexts = Texts{"Dynamic", "Static"};
    info.PowerUtilizationModeText = "Dynamic";
    info.OneTimeBootSource = 1;
    info.DedicatedTexts = Texts{"Desktop"};
    info.OperationalStatusTexts = Texts{"OK"};
    info.HealthStateText = "OK";
    info.NumericSensorCurrentReadingTexts = Texts{"-5", "120"};
    // The entries are bytes, which a C++ stream would normally write as characters. The expected
    // output is the digits 0, 1 and 2.
    info.PersistentBootConfigOrder = std::vector<std::uint8_t>{0, 1, 2};
    return info;
}

TEST(PhysicalComputerSystemViewRecordTest, TextRowsAndLists)
{
    const auto record = makePhysicalComputerSystemViewDispatcher(desktopView(), 0);
    // The supported modes are present with two entries, yet their row reads "See Vector" instead
    // of listing them. The other lists put one entry on each line, with a comma after all but the
    // last, aligned under the first value.
    EXPECT_EQ(printed(record, false),
              "\nPhysical Computer System View Instance 0\n"
              "Instance ID                                   : DASHSIM:PhysicalComputerSystemView\n"
              "FRU Info Supported                            : No\n"
              "Manufacturer                                  : Norvex\n"
              "Number Of Processors                          : 2\n"
              "Processor Family                              : Intel(R) Core(TM) i7 processor\n"
              "Processor Max Clock Speed                     : 4900\n"
              "Memory Block Size                             : 1\n"
              "Memory Number Of Blocks                       : 8589934592\n"
              "Enabled State                                 : Enabled\n"
              "Power Utilization Modes Supported             : See Vector\n"
              "Power Utilization Mode                        : Dynamic\n"
              "One Time Boot Source                          : 1\n"
              "Dedicated                                     : Desktop\n"
              "Operational Status                            : OK\n"
              "Health State                                  : OK\n"
              "Numeric Sensor Current Reading                : -5,\n"
              "                                                120\n"
              "Persistent Boot Config Order                  : 0,\n"
              "                                                1,\n"
              "                                                2\n");
}

TEST(PhysicalComputerSystemViewRecordTest, AnEmptyInstanceShowsOnlyItsHeaderUnlessVerbose)
{
    const auto record = makePhysicalComputerSystemViewDispatcher({}, 3);
    EXPECT_EQ(printed(record, false), "\nPhysical Computer System View Instance 3\n");
    const std::string verbose = printed(record, true);
    // The header accounts for two newlines, one before it and one after it. The other 69 are one
    // per row, as an absent list takes a single N/A line, which makes 71.
    EXPECT_EQ(std::count(verbose.begin(), verbose.end(), '\n'), 2 + 38 + 30 + 1);
    EXPECT_NE(verbose.find("\nPower Utilization Modes Supported             : N/A\n"), std::string::npos);
    EXPECT_NE(verbose.find("\nHealth State                                  : N/A\n"), std::string::npos);
    EXPECT_NE(verbose.find("\nPersistent Boot Config Order                  : N/A\n"), std::string::npos);

    Json::Value out;
    record.toJson(out);
    // Collecting the exceptions in a set lets a failure name the keys that differ, where a plain
    // count would not.
    std::set<std::string> notNA;
    for (const std::string& key : out.getMemberNames()) {
        if (out[key] != "N/A") {
            notNA.insert(key);
        }
    }
    EXPECT_EQ(notNA, (std::set<std::string>{"@odata.id", "@odata.type", "Name", "InstanceNumber"}));
    // The sum is 73: the four keys found above and 69 with N/A, the same number as the rows in
    // verbose text.
    EXPECT_EQ(out.size(), 4U + 20 + 1 + 31 + 13 + 4);
    EXPECT_EQ(out["@odata.id"], "/DASH/v1/PhysicalComputerSystemViewCollection/PhysicalComputerSystemView");
    EXPECT_EQ(out["@odata.type"], "#PhysicalComputerSystemView.v1_0_0.PhysicalComputerSystemView");
    EXPECT_EQ(out["Name"], "PhysicalComputerSystemView");
    EXPECT_EQ(out["InstanceNumber"], 3);
}

TEST(PhysicalComputerSystemViewRecordTest, JsonValuesKeepTheirTypesAndWidths)
{
    pelk::PhysicalComputerSystemViewInfo info = desktopView();
    // The three limits catch different losses: the 64-bit maximum needs every bit, 4294967296
    // would become 0 in 32 bits, and 4294967295 would become -1 as a signed 32-bit number.
    info.MemoryConsumableBlocks = std::numeric_limits<std::uint64_t>::max();
    info.PowerAllocationLimit = 4294967296ULL;
    info.ProcessorCurrentClockSpeed = std::numeric_limits<std::uint32_t>::max();
    info.FRUInfoSupported = true;
    Json::Value out;
    // A negative instance number is passed on unchanged to the JSON.
    makePhysicalComputerSystemViewDispatcher(info, -2).toJson(out);
    EXPECT_EQ(out["MemoryConsumableBlocks"].asUInt64(), std::numeric_limits<std::uint64_t>::max());
    EXPECT_EQ(out["MemoryNumberOfBlocks"].asUInt64(), 8589934592ULL);
    EXPECT_EQ(out["PowerAllocationLimit"].asUInt64(), 4294967296ULL);
    EXPECT_EQ(out["ProcessorCurrentClockSpeed"].asUInt64(), 4294967295ULL);
    EXPECT_EQ(out["NumberOfProcessors"], 2);
    EXPECT_EQ(out["FRUInfoSupported"], "Yes");
    // List entries are strings even when they hold numbers, whereas single values such as
    // NumberOfProcessors stay JSON numbers.
    EXPECT_EQ(out["NumericSensorCurrentReading"][0], "-5");
    EXPECT_EQ(out["NumericSensorCurrentReading"][1], "120");
    EXPECT_EQ(out["PersistentBootConfigOrder"][2], "2");
    EXPECT_EQ(out["InstanceNumber"], -2);
}

TEST(PhysicalComputerSystemViewRecordTest, EmptyTextsAndUnknownValues)
{
    pelk::PhysicalComputerSystemViewInfo info;
    // Four cases that are easily confused: an empty text, an empty list, a list whose one entry is
    // "Unknown", and the text "Unknown". All of them are present, unlike the unset fields of the
    // empty instance.
    info.PowerUtilizationModeText = "";
    info.PowerUtilizationModesSupportedTexts = Texts{};
    info.OtherIdentifyingInfo = Texts{"Unknown"};
    info.HealthStateText = "Unknown";
    const auto record = makePhysicalComputerSystemViewDispatcher(info, 0);
    Json::Value out;
    record.toJson(out);
    EXPECT_FALSE(out.isMember("PowerUtilizationMode"));
    // A present list without entries stays an empty array; an absent one is the text N/A.
    EXPECT_EQ(out["PowerUtilizationModesSupported"], Json::Value(Json::arrayValue));
    EXPECT_EQ(out["HealthState"], "Unknown");
    // The empty mode text and both unknown values are hidden, but the supported modes keep their
    // row, because it depends on the list being present and not on its having entries.
    EXPECT_EQ(printed(record, false),
              "\nPhysical Computer System View Instance 0\n"
              "Power Utilization Modes Supported             : See Vector\n");
    const std::string verbose = printed(record, true);
    // Verbose text shows the empty mode as N/A although JSON leaves its key out, while the unknown
    // values appear as they are.
    EXPECT_NE(verbose.find("\nPower Utilization Mode                        : N/A\n"), std::string::npos);
    EXPECT_NE(verbose.find("\nOther Identifying Info                        : Unknown\n"), std::string::npos);
    EXPECT_NE(verbose.find("\nHealth State                                  : Unknown\n"), std::string::npos);
}

}  // namespace
}  // namespace vantrel
