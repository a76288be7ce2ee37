// The view's own value maps at their edges: the named codes, the codes left
// empty and the reserved ranges.
#include "cim/core/ValueMaps.h"
#include "cim/hardware/ComputerSystemViewValueMaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pelk {
namespace {

// Calls the text functions of ComputerSystemViewValueMaps.h with chosen codes and compares what
// they return. Each row of one flat table pairs a function with a code and the text expected, and
// a single loop runs the rows. The functions all take a 16-bit code, so a plain function pointer
// holds them without a wrapper.
struct ViewMapCase {
    std::string (*map)(std::uint16_t);
    std::uint16_t code;
    const char* text;
};

TEST(ComputerSystemViewValueMapsTest, CodesAtTheEdgesOfEveryMap)
{
    // The limits differ between maps. viewDedicatedText turns to "Vendor Reserved" at 32568, with
    // 32567 still "DMTF Reserved", while logStateText is checked for it at 32768.
    // viewBaseUnitsText gives no reserved text after its last unit: 66 is "Pascals", 67 and 1000
    // are empty. Code 2 is empty in supportedPowerUtilizationModeText but "None" in
    // powerUtilizationModeText.
    const std::vector<ViewMapCase> cases = {
        {supportedPowerUtilizationModeText, 2, ""},
        {supportedPowerUtilizationModeText, 3, "Dynamic"},
        {supportedPowerUtilizationModeText, 4, "Static"},
        {supportedPowerUtilizationModeText, 5, "DMTF Reserved"},
        {supportedPowerUtilizationModeText, 32768, "Vendor Reserved"},
        {powerUtilizationModeText, 1, ""},
        {powerUtilizationModeText, 2, "None"},
        {powerUtilizationModeText, 32767, "DMTF Reserved"},
        {powerUtilizationModeText, 65535, "Vendor Reserved"},
        {viewBaseUnitsText, 0, "Unknown"},
        {viewBaseUnitsText, 2, "Degrees C"},
        {viewBaseUnitsText, 66, "Pascals"},
        {viewBaseUnitsText, 67, ""},
        {viewBaseUnitsText, 1000, ""},
        {viewSensorTypeText, 0, "Unknown"},
        {viewSensorTypeText, 15, "Pressure"},
        {viewSensorTypeText, 16, "DMTF Reserved"},
        {viewSensorTypeText, 17, "DMTF Reserved"},
        {viewSensorTypeText, 40000, "Vendor Reserved"},
        {logOverWritePolicyText, 0, "Unknown"},
        {logOverWritePolicyText, 1, ""},
        {logOverWritePolicyText, 2, "Wraps When Full"},
        {logOverWritePolicyText, 6, ""},
        {logOverWritePolicyText, 7, "Never Overwrites"},
        {logOverWritePolicyText, 8, "DMTF Reserved"},
        {logOverWritePolicyText, 40000, "Vendor Reserved"},
        {logStateText, 1, ""},
        {logStateText, 3, "Erasing"},
        {logStateText, 4, "Not Applicable"},
        {logStateText, 5, "DMTF Reserved"},
        {logStateText, 32768, "Vendor Reserved"},
        {viewDedicatedText, 0, "Not Dedicated"},
        {viewDedicatedText, 23, "ExtenderNode"},
        {viewDedicatedText, 28, "Management Controller"},
        {viewDedicatedText, 30, "Host-based RAID controller"},
        {viewDedicatedText, 38, "Ethernet Switch"},
        {viewDedicatedText, 39, "DMTF Reserved"},
        {viewDedicatedText, 100, "DMTF Reserved"},
        {viewDedicatedText, 136, "DMTF Reserved"},
        {viewDedicatedText, 32567, "DMTF Reserved"},
        {viewDedicatedText, 32568, "Vendor Reserved"},
        {viewDedicatedText, 65535, "Vendor Reserved"},
    };
    for (const ViewMapCase& c : cases) {
        // A failing row does not end the loop; the trace adds its code to the message.
        SCOPED_TRACE(c.code);
        EXPECT_EQ(c.map(c.code), c.text);
    }
}

}  // namespace
}  // namespace pelk
