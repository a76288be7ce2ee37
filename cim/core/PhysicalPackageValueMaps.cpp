// The RemovalConditions and PackageType value maps.
#include "cim/core/PhysicalPackageValueMaps.h"

#include <array>

namespace pelk {

// Looks the code up by position. The empty text has two sources here: the placeholder at 1, and
// the fallback for codes from 5 up.
std::string removalConditionsText(std::uint16_t code)
{
    // The empty second entry holds the place of code 1. Without it "Not Applicable" would answer
    // for 1 instead of 2, and each later text would move down by one as well.
    static const std::array<const char*, 5> kNamed = {"Unknown", "", "Not Applicable", "Removable when off",
                                                      "Removable when on or off"};
    return code < kNamed.size() ? kNamed[code] : "";
}

// Works as removalConditionsText does, but with no hole in its table: an empty result here means
// that the code is 18 or more.
std::string packageTypeText(std::uint16_t code)
{
    // The order is the code: 2 is "Rack", 17 "Blade Expansion". Append new types and raise the
    // size with them.
    static const std::array<const char*, 18> kNamed = {"Unknown",
                                                       "Other",
                                                       "Rack",
                                                       "Chassis/Frame",
                                                       "Cross Connect/Backplane",
                                                       "Container/Frame Slot",
                                                       "Power Supply",
                                                       "Fan",
                                                       "Sensor",
                                                       "Module/Card",
                                                       "Port/Connector",
                                                       "Battery",
                                                       "Processor",
                                                       "Memory",
                                                       "Power Source/Generator",
                                                       "Storage Media Package (e.g., Disk or Tape Drive)",
                                                       "Blade",
                                                       "Blade Expansion"};
    return code < kNamed.size() ? kNamed[code] : "";
}

}  // namespace pelk
