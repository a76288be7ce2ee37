// The watchdog's code tables.
#include "cim/hardware/WatchdogValueMaps.h"

#include <array>

namespace pelk {

// The position in the table is the code, so new texts can only go at the end: 0 gives "Unknown", 8
// gives "Service Processor", and 9 or more gives the empty text.
std::string monitoredEntityTypeText(std::uint16_t code)
{
    static const std::array<const char*, 9> kNamed = {
        "Unknown", "Other", "Operating System", "Operating System Boot Process", "Operating System Shutdown Process",
        "Firmware Boot Process", "BIOS Boot Process", "Application", "Service Processor"};
    return code < kNamed.size() ? kNamed[code] : std::string();
}

// Codes count from 0 in table order, so 3 gives "System Reset" and 8 gives "Reset Monitored
// Entity".
std::string actionOnExpirationText(std::uint16_t code)
{
    static const std::array<const char*, 9> kNamed = {"Unknown",
                                                      "Other",
                                                      "None - Status Only",
                                                      "System Reset",
                                                      "System Power Off",
                                                      "System Power Off, then On",
                                                      "Generate System NonMaskableInterrupt (NMI)",
                                                      "Generate System Management Interrupt (SMI)",
                                                      "Reset Monitored Entity"};
    // The bound comes from the table's size, so the lookup cannot read past its end; 9 is the
    // first code that gives the empty text.
    return code < kNamed.size() ? kNamed[code] : std::string();
}

}  // namespace pelk
