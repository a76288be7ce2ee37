// The view's value-map tables. The unit, sensor type and dedicated texts come
// from the tables of the classes the view summarises; only the ranges they
// cover differ.
#include "cim/hardware/ComputerSystemViewValueMaps.h"

#include "cim/core/CodeRanges.h"
#include "cim/core/SystemValueMaps.h"
#include "cim/hardware/SensorValueMaps.h"

namespace pelk {

namespace {

// Maps the codes of the system view to texts in two ways. The power modes and the log policy have
// tables of their own here. Units, sensor types and dedicated roles borrow the class tables, but
// only up to the last codes set below; past these the view decides itself, with an empty text or a
// reserved one.
constexpr std::uint16_t kLastViewBaseUnit = 66;
constexpr std::uint16_t kLastViewSensorType = 15;
constexpr std::uint16_t kLastViewDedicated = 38;

}  // namespace

std::string supportedPowerUtilizationModeText(std::uint16_t code)
{
    // Has no row for 2, unlike the table of the current mode, where 2 is "None".
    return lookupCode({{3, 3, "Dynamic"}, {4, 4, "Static"}, {5, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string powerUtilizationModeText(std::uint16_t code)
{
    return lookupCode({{2, 2, "None"}, {3, 3, "Dynamic"}, {4, 4, "Static"}, {5, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string viewBaseUnitsText(std::uint16_t code)
{
    // The limit is tested first, so 67 is empty whatever the shared table holds for it.
    return code <= kLastViewBaseUnit ? baseUnitsText(code) : std::string();
}

std::string viewSensorTypeText(std::uint16_t code)
{
    if (code <= kLastViewSensorType) {
        return sensorTypeText(code);
    }
    return code <= 32767 ? "DMTF Reserved" : "Vendor Reserved";
}

std::string logOverWritePolicyText(std::uint16_t code)
{
    // The gaps at 1 and 3..6 give the empty text.
    return lookupCode({{0, 0, "Unknown"}, {2, 2, "Wraps When Full"}, {7, 7, "Never Overwrites"},
                       {8, 32767, "DMTF Reserved"}, {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string viewDedicatedText(std::uint16_t code)
{
    if (code <= kLastViewDedicated) {
        return dedicatedText(code);
    }
    // The split lies at 32567 here, not 32767: 32568 is "Vendor Reserved" as a role but still
    // "DMTF Reserved" as a sensor type.
    return code <= 32567 ? "DMTF Reserved" : "Vendor Reserved";
}

}  // namespace pelk
