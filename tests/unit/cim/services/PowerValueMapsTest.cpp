// The power-state names and descriptions, the power value maps and the
// system's own maps, at their boundaries and where the tables differ.
#include "cim/services/PowerValueMaps.h"

#include <gtest/gtest.h>

#include <functional>

namespace pelk {
namespace {

// Pins the texts that the power value maps give for single codes and for lists of codes. Each row
// pairs a map with one code and the text expected, and one loop runs them all; the codes sit
// mostly at the edges of ranges, where neighbouring values change their text. A second test covers
// the list forms, which must translate entry by entry.
struct Row {
    const char* name;
    std::function<std::string(std::uint16_t)> map;
    std::uint16_t code;
    const char* text;
};

TEST(PowerValueMapsTest, SingleCodes)
{
    // Similar maps must not be merged, because they part at certain codes. For 32767 the name is
    // "Vendor Specific" while the description is still "DMTF Reserved" and changes only at 32768.
    // Code 18 reads "Diagnostic Interrupt (INIT)" as a requested state, "DMTF Reserved" as a state
    // and "Not Applicable" as a transition. Codes beyond the end also differ: the state maps
    // answer with a reserved or vendor text, the capability maps with an empty one.
    const std::vector<Row> rows = {
        {"name 0", powerStateName, 0, ""},
        {"name 4 has no blank after the hyphen", powerStateName, 4, "Sleep -Deep"},
        {"name 9", powerStateName, 9, "Power Cycle (Off-Hard)"},
        {"name 16", powerStateName, 16, "Power Cycle (Off - Hard Graceful)"},
        {"name 17", powerStateName, 17, "DMTF Reserved"},
        {"name 32766", powerStateName, 32766, "DMTF Reserved"},
        {"name 32767", powerStateName, 32767, "Vendor Specific"},
        {"name 65535", powerStateName, 65535, "Vendor Specific"},
        {"description 0", powerStateDescription, 0, ""},
        {"description 1", powerStateDescription, 1, "-"},
        {"description 10", powerStateDescription, 10, "Perform hardware reset on the system."},
        {"description 32767", powerStateDescription, 32767, "DMTF Reserved"},
        {"description 32768", powerStateDescription, 32768, "Vendor Specific"},
        {"requested 0", requestedPowerStateText, 0, "Unknown"},
        {"requested 4 with underscore", requestedPowerStateText, 4, "Sleep -_Deep"},
        {"requested 12", requestedPowerStateText, 12, "Not Applicable"},
        {"requested 18", requestedPowerStateText, 18, "Diagnostic Interrupt (INIT)"},
        {"requested 19", requestedPowerStateText, 19, "DMTF Reserved"},
        {"state 0", powerStateText, 0, ""},
        {"state 4", powerStateText, 4, "Sleep -Deep"},
        {"state 12", powerStateText, 12, "Off - Soft Graceful"},
        {"state 18", powerStateText, 18, "DMTF Reserved"},
        {"state 32766", powerStateText, 32766, "DMTF Reserved"},
        {"state 32767", powerStateText, 32767, "Vendor Specific"},
        {"transitioning 0", transitioningToPowerStateText, 0, ""},
        {"transitioning 18", transitioningToPowerStateText, 18, "Not Applicable"},
        {"transitioning 19", transitioningToPowerStateText, 19, "No Change"},
        {"transitioning 20", transitioningToPowerStateText, 20, "DMTF Reserved"},
        {"change capability 8", powerChangeCapabilityText, 8, "Graceful Shutdown Supported"},
        {"change capability 9", powerChangeCapabilityText, 9, ""},
        {"capability 5", powerCapabilityText, 5, "Timed Power On Supported"},
        {"capability 6", powerCapabilityText, 6, ""},
        {"management capability 1", powerManagementCapabilityText, 1, "Not Supported"},
        {"management capability 8", powerManagementCapabilityText, 8, ""},
        {"reset capability 5", resetCapabilityText, 5, "Not Implemented"},
        {"reset capability 0", resetCapabilityText, 0, ""},
        {"dedicated 28", dedicatedText, 28, "Management Controller"},
        {"dedicated 135", dedicatedText, 135, ""},
        {"dedicated 138", dedicatedText, 138, "Partition"},
        {"dedicated 32567", dedicatedText, 32567, "DMTF Reserved"},
        {"dedicated 32568", dedicatedText, 32568, "Vendor Reserved"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The map returns a std::string, so this compares characters and not pointers.
        EXPECT_EQ(row.map(row.code), row.text);
    }
}

TEST(PowerValueMapsTest, ListsKeepLengthAndOrder)
{
    // Code 9 has no text but still takes its place as an empty entry. Dropping it would shift
    // "Graceful Shutdown Supported" to index 1 and break the match between codes and texts.
    EXPECT_EQ(powerChangeCapabilityTexts({3, 9, 8}),
              (std::vector<std::string>{"Power State Settable", "", "Graceful Shutdown Supported"}));
    EXPECT_TRUE(powerChangeCapabilityTexts({}).empty());
    EXPECT_EQ(powerManagementCapabilityTexts({1, 5}),
              (std::vector<std::string>{"Not Supported", "Power State Settable"}));
    // One code from each kind of range: 100 falls in a gap and gives an empty text, 200 is
    // reserved, and 40000 lies in the vendor range that starts at 32568.
    EXPECT_EQ(dedicatedTexts({0, 32, 100, 200, 40000}),
              (std::vector<std::string>{"Not Dedicated", "Desktop", "", "DMTF Reserved", "Vendor Reserved"}));
    EXPECT_EQ(powerStateNames({2, 8}), (std::vector<std::string>{"On", "Off - Soft"}));
    // Code 0 is an empty entry here too, not a missing one.
    EXPECT_EQ(powerStateTexts({0, 2}), (std::vector<std::string>{"", "On"}));
}

}  // namespace
}  // namespace pelk
