// The processor and logical-device value maps at their edges: first and last
// named codes, gaps, and the reserved ranges.
#include "cim/core/LogicalDeviceValueMaps.h"
#include "cim/core/SnapshotTexts.h"
#include "cim/hardware/ProcessorValueMaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk {
namespace {

// The cases pair a map function with a code and its expected text, so one loop can run several
// maps that share the same signature. A code without a name gives an empty text, except where a
// map has reserved ranges that are named as such. The list functions apply such a map to each
// element, and unitText() joins a number and its unit. All of them are called directly, with no
// client involved.
struct Case {
    std::string (*map)(std::uint16_t);
    std::uint16_t code;
    const char* text;
};

TEST(ProcessorValueMapsTest, CodesAtTheEdgesOfEveryTable)
{
    // The codes sit on both sides of a table's ends and gaps: 87 is the last named upgrade method
    // and 88 gives nothing, 499 is a gap right before 500, and 65535 is a named processor family
    // although it is the largest uint16.
    const std::vector<Case> cases = {
        {processorFamilyText, 1, "Other"},
        {processorFamilyText, 198, "Intel(R) Core(TM) i7 processor"},
        {processorFamilyText, 500, "Video Processor"},
        {processorFamilyText, 0, ""},
        {processorFamilyText, 499, ""},
        {processorFamilyText, 65535, "Reserved (Un-initialized Flash Content - Hi)"},
        {upgradeMethodText, 0, ""},
        {upgradeMethodText, 4, "ZIF Socket"},
        {upgradeMethodText, 46, "Socket BGA1168"},
        {upgradeMethodText, 47, "Socket BGA1234"},
        {upgradeMethodText, 87, "Socket BGA2833"},
        {upgradeMethodText, 88, ""},
        {cpuStatusText, 1, "CPU Enabled"},
        {cpuStatusText, 3, "CPU Disabled By BIOS (POST Error)"},
        {cpuStatusText, 5, ""},
        {cpuStatusText, 7, "Other"},
        {cpuStatusText, 8, ""},
        {availabilityToString, 0, ""},
        {availabilityToString, 21, "Quiesced"},
        {availabilityToString, 22, ""},
        {statusInfoToString, 5, "Not Applicable"},
        {statusInfoToString, 6, ""},
        {locationIndicatorToString, 0, "Unknown"},
        {locationIndicatorToString, 1, ""},
        {locationIndicatorToString, 4, "Not Supported"},
        {locationIndicatorToString, 32768, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.map(c.code), c.text) << "code " << c.code;
    }
}

TEST(ProcessorValueMapsTest, ListsKeepOrderDuplicatesAndReservedRanges)
{
    // 9 is the last named code and 10 falls into the DMTF range. 40000 lies in the vendor range,
    // which the next check shows to include 32768.
    EXPECT_EQ(processorCharacteristicsTexts({2, 4, 9, 10, 40000}),
              (std::vector<std::string>{"64-bit Capable", "Enhanced Virtualization", "Arm64 SoC ID", "DMTF Reserved",
                                        "Vendor Reserved"}));
    EXPECT_EQ(enabledProcessorCharacteristicsTexts({1, 2, 9, 32768}),
              (std::vector<std::string>{"", "Enabled", "DMTF Reserved", "Vendor Reserved"}));
    // This map has no vendor range: 32768 is still "DMTF Reserved" here, unlike in the two lists
    // above.
    EXPECT_EQ(stateAwarenessTexts({2, 3, 1, 4, 32768}),
              (std::vector<std::string>{"Implicit", "RequestStateChange", "", "DMTF Reserved", "DMTF Reserved"}));
    // No reserved ranges at all here, so 5 and 12 give empty texts that hold their places in the
    // list.
    EXPECT_EQ(requestedStatesSupportedTexts({2, 5, 11, 12}), (std::vector<std::string>{"Enabled", "", "Reset", ""}));
    EXPECT_EQ(availabilitiesToStrings({3, 0, 10, 3}),
              (std::vector<std::string>{"Running/Full Power", "", "Degraded", "Running/Full Power"}));
    EXPECT_TRUE(availabilitiesToStrings({}).empty());
}

TEST(ProcessorValueMapsTest, UnitTextsAreWholeDecimalsOfPresentValues)
{
    EXPECT_EQ(unitText(std::optional<std::uint64_t>(0), " hours"), "0 hours");
    // The largest uint64, 2^64 - 1, must print exactly; a detour through a signed or floating type
    // would change the digits.
    EXPECT_EQ(unitText(std::optional<std::uint64_t>(18446744073709551615ULL), " hours"),
              "18446744073709551615 hours");
    // The unit is appended as given, so the caller supplies the space: " hours" brings one, "%"
    // does not.
    EXPECT_EQ(unitText(std::optional<std::uint16_t>(7), "%"), "7%");
    EXPECT_FALSE(unitText(std::optional<std::uint32_t>(), " MHz").has_value());
}

}  // namespace
}  // namespace pelk
