// The output record of one operating system.
#include "commands/hardware/OperatingSystemRecord.h"

#include "commands/TextOutput.h"
#include "core/OutputResult.h"

#include <iostream>

namespace vantrel {

void OperatingSystem_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"OSType", osType},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState},
                         {"TransitioningToState", transitioningToState}});
    // The last argument says whether there is a list to write. The record does not store that
    // separately, so it is worked out from the list being non-empty.
    writeStringArray(out, "AvailableRequestedStates", availableRequestedStates, !availableRequestedStates.empty());
}

void OperatingSystem_Dispatcher::print(bool verbose) const
{
    std::cout << "\nOperating System Instance " << instanceNumber << "\n";
    printProperties({{"Name", name},
                     {"OS Type", osType},
                     {"Enabled State", enabledState},
                     {"Requested State", requestedState},
                     {"Transitioning To State", transitioningToState}},
                    kRecordLabelWidth, verbose);
    // Uses the same non-empty test as toJson; change both together, or the two outputs would
    // disagree on when a list exists.
    printListProperty("Available Requested States", kRecordLabelWidth, !availableRequestedStates.empty(),
                      availableRequestedStates, verbose);
}

// Puts "N/A" in place of absent texts, so toJson and print can use the strings without checks.
OperatingSystem_Dispatcher makeOperatingSystemDispatcher(const pelk::OperatingSystemInfo& info,
                                                         std::int32_t instanceNumber)
{
    OperatingSystem_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/OperatingSystemCollection/OperatingSystem",
                       "#OperatingSystem.v1_0_0.OperatingSystem");
    record.name = valueOrNA(info.Name);
    record.osType = valueOrNA(info.OSTypeText);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.transitioningToState = valueOrNA(info.TransitioningToStateText);
    // Absent and empty become the same here, and the record cannot tell them apart later. The
    // indicator LED record differs in keeping its lists optional. Code that needs the difference
    // has to look at info.
    record.availableRequestedStates = info.AvailableRequestedStatesTexts.value_or(std::vector<std::string>{});
    return record;
}

}  // namespace vantrel
