// The sensor value-map tables, after the DMTF CIM_Sensor and
// CIM_NumericSensor value maps.
#include "cim/hardware/SensorValueMaps.h"

#include "cim/core/CodeRanges.h"

#include <array>

namespace pelk {

namespace {

// BaseUnits in code order: the position is the code.
constexpr std::array<const char*, 68> kBaseUnits{
    "Unknown", "Other", "Degrees C", "Degrees F", "Degrees K", "Volts", "Amps", "Watts", "Joules", "Coulombs",
    "VA", "Nits", "Lumens", "Lux", "Candelas", "kPa", "PSI", "Newtons", "CFM", "RPM", "Hertz", "Seconds",
    "Minutes", "Hours", "Days", "Weeks", "Mils", "Inches", "Feet", "Cubic Inches", "Cubic Feet", "Meters",
    "Cubic Centimeters", "Cubic Meters", "Liters", "Fluid Ounces", "Radians", "Steradians", "Revolutions",
    "Cycles", "Gravities", "Ounces", "Pounds", "Foot-Pounds", "Ounce-Inches", "Gauss", "Gilberts", "Henries",
    "Farads", "Ohms", "Siemens", "Moles", "Becquerels", "PPM (parts/million)", "Decibels", "DbA", "DbC",
    "Grays", "Sieverts", "Color Temperature Degrees K", "Bits", "Bytes", "Words (data)", "DoubleWords",
    "QuadWords", "Percentage", "Pascals", "Decimal Degrees (DD)"};

// The position is the code: 0 is "None", 3 is "Per Second" and 9 is "Per Year". A row inserted in
// the middle would shift the meaning of every later code.
constexpr std::array<const char*, 10> kRateUnits{"None",       "Per MicroSecond", "Per MilliSecond", "Per Second",
                                                 "Per Minute", "Per Hour",        "Per Day",         "Per Week",
                                                 "Per Month",  "Per Year"};

// Position is the code here too. The names and their order repeat kThresholdProperties in
// SensorInfo.h, so a change to one table has to be made in the other.
constexpr std::array<const char*, 6> kThresholdNames{"LowerThresholdNonCritical", "UpperThresholdNonCritical",
                                                     "LowerThresholdCritical",    "UpperThresholdCritical",
                                                     "LowerThresholdFatal",       "UpperThresholdFatal"};

// N is deduced from the table, so the bound follows when a table grows and no length has to be
// passed.
template <std::size_t N>
std::string byPosition(const std::array<const char*, N>& texts, std::uint16_t code)
{
    // The code is unsigned, so one comparison covers the whole range. With the 68 base units, 67
    // gives the last text and 68 gives the empty one.
    return code < texts.size() ? texts[code] : "";
}

}  // namespace

// Each row holds a first code, a last code and the text for both ends and what lies between. The
// rows join without a gap from 0 to 65535, so each possible code falls in one of them: 17 is
// "Location", 18 is already "DMTF Reserved".
std::string sensorTypeText(std::uint16_t code)
{
    return lookupCode({{0, 0, "Unknown"},
                       {1, 1, "Other"},
                       {2, 2, "Temperature"},
                       {3, 3, "Voltage"},
                       {4, 4, "Current"},
                       {5, 5, "Tachometer"},
                       {6, 6, "Counter"},
                       {7, 7, "Switch"},
                       {8, 8, "Lock"},
                       {9, 9, "Humidity"},
                       {10, 10, "Smoke Detection"},
                       {11, 11, "Presence"},
                       {12, 12, "Air Flow"},
                       {13, 13, "Power Consumption"},
                       {14, 14, "Power Production"},
                       {15, 15, "Pressure"},
                       {16, 16, "Intrusion"},
                       {17, 17, "Location"},
                       {18, 32767, "DMTF Reserved"},
                       {32768, 65535, "Vendor Reserved"}},
                      code);
}

std::string baseUnitsText(std::uint16_t code) { return byPosition(kBaseUnits, code); }

std::string rateUnitsText(std::uint16_t code) { return byPosition(kRateUnits, code); }

std::string thresholdNameText(std::uint16_t code) { return byPosition(kThresholdNames, code); }

// The result runs parallel to the codes: order and duplicates are kept, and an unknown code leaves
// an empty entry instead of being dropped. Codes 1 and 9 give "UpperThresholdNonCritical" and "".
std::vector<std::string> thresholdNames(const std::vector<std::uint16_t>& codes)
{
    std::vector<std::string> names;
    names.reserve(codes.size());
    for (std::uint16_t code : codes) {
        names.push_back(thresholdNameText(code));
    }
    return names;
}

}  // namespace pelk
