// The record a processor is shown by: its snapshot joined with the family
// text, the unit texts of its speeds and load, and the core and thread
// counts of the system's processor capabilities. The capabilities are not
// tied to a processor by an association: the first capabilities instance
// the managed system returns counts for every processor.
#pragma once

#include "cim/hardware/classes/CIM_Processor.h"
#include "cim/hardware/classes/CIM_ProcessorCapabilities.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct ProcessorInfo : CIM_ProcessorSnapshot {
    // The DMTF family text; absent with Family, empty for an unnamed code.
    std::optional<std::string> FamilyText;
    // "<n> MHz" and "<n>%"; absent with their values.
    std::optional<std::string> MaxClockSpeedText;
    std::optional<std::string> CurrentClockSpeedText;
    std::optional<std::string> ExternalBusClockSpeedText;
    std::optional<std::string> LoadPercentageText;
    // The decimal count, or "N/A" when the processor does not report it.
    std::string NumberOfEnabledCoresText = "N/A";
    // From the capabilities; absent without them.
    std::optional<std::uint32_t> NumberOfHardwareThreads;
    std::optional<std::uint16_t> NumberOfProcessorCores;
};

ProcessorInfo makeProcessorInfo(const CIM_ProcessorSnapshot& snapshot,
                                const CIM_ProcessorCapabilitiesSnapshot* capabilities);

// One record per processor, in enumeration order, with the first
// capabilities instance (two enumerations in all). Nothing when the
// processor enumeration gives no result; a failed or empty capabilities
// enumeration leaves the counts absent. Errors of the processor walk pass.
std::optional<std::vector<ProcessorInfo>> collectProcessorInfo(IClient* client);

// The record of one processor object with the first capabilities instance
// of its client. std::logic_error when the object has no client.
ProcessorInfo collectProcessorCapabilities(const CIMHandle<CIM_Processor>& processor);

}  // namespace pelk
