// The output record of one memory extent.
#include "commands/hardware/MemoryRecord.h"

#include "cim/core/DisplayFormatters.h"
#include "commands/TextFieldPrinting.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// Compared with the stored number and not with the text, so the test in print does not depend on
// how the state is worded.
constexpr std::uint16_t kEnabled = 2;

// Takes no verbose flag: the line is printed even when the size is unknown, and value_or then
// supplies the 0.
void printSize(const char* label, const std::optional<std::uint64_t>& bytes)
{
    std::cout << padRight(label, kRecordLabelWidth) << ": " << pelk::formatBytes(bytes.value_or(0)) << "\n";
}

}  // namespace

// Writes every member without conditions, so EnabledState is in the JSON even when print leaves
// its line out.
void Memory_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"ElementName", elementName},
                         {"DeviceID", deviceId},
                         {"HealthState", healthState},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState},
                         {"AccessType", accessType},
                         {"TotalMemory", totalMemory},
                         {"AvailableMemory", availableMemory},
                         {"IsVolatileMemory", isVolatileMemory}});
}

void Memory_Dispatcher::print(bool verbose) const
{
    std::cout << "\nMemory Instance " << instanceNumber << "\n";
    printFieldIfAvailable("Element Name", kRecordLabelWidth, elementName, verbose);
    printFieldIfAvailable("Device ID", kRecordLabelWidth, deviceId, verbose);
    printField("Health State", kRecordLabelWidth, healthState, verbose);
    // A state of 2 is skipped unless verbose is set. An absent state is stored as 0, which is not
    // 2, so it still goes to printField, with "N/A" as its text.
    if (verbose || enabledStateNumber != kEnabled) {
        printField("Enabled State", kRecordLabelWidth, enabledState, verbose);
    }
    printFieldIfAvailable("Requested State", kRecordLabelWidth, requestedState, verbose);
    printField("Access Type", kRecordLabelWidth, accessType, verbose);
    // Both size lines are formatted from the byte counts; totalMemory and availableMemory serve
    // toJson only.
    printSize("Total Memory", totalBytes);
    printSize("Available Memory", availableBytes);
    printFieldIfAvailable("Is Volatile Memory", kRecordLabelWidth, isVolatileMemory, verbose);
}

Memory_Dispatcher makeMemoryDispatcher(const pelk::MemoryInfo& info, std::int32_t instanceNumber)
{
    Memory_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/MemoryCollection/Memory", "#Memory.v1_0_0.Memory");
    // A fixed word that only toJson writes; the text block starts with the element name.
    record.name = "Memory";
    record.elementName = valueOrNA(info.ElementName);
    record.deviceId = valueOrNA(info.DeviceID);
    record.healthState = valueOrNA(info.HealthStateText);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.accessType = valueOrNA(info.AccessText);
    record.totalMemory = valueOrNA(info.TotalMemoryText);
    record.availableMemory = valueOrNA(info.AvailableMemoryText);
    // The condition asks whether the flag is known, not whether it is true, so a stored false does
    // not turn into "N/A".
    record.isVolatileMemory = info.Volatile ? pelk::yesNoToString(*info.Volatile) : "N/A";
    // Each size is held twice, as text above and as a count here. Both must come from the same
    // info, or JSON and text would disagree about one extent.
    record.totalBytes = info.TotalMemory;
    record.availableBytes = info.AvailableMemory;
    // The fallback must not be 2, or print would hide an unknown state as if it were enabled.
    record.enabledStateNumber = info.EnabledState.value_or(0);
    return record;
}

}  // namespace vantrel
