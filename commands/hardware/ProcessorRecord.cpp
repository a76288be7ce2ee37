// The output record of one processor.
#include "commands/hardware/ProcessorRecord.h"

#include "commands/TextFieldPrinting.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// Builds a processor's record from its info and writes it as JSON or as aligned text.
// makeProcessorDispatcher fills the record once, and toJson and print read it without changing it.
// This width is the label column of the text block: the longest label, "Number Of Threads Per
// Processor", has 31 characters and so still fits in 32.
constexpr int kProcessorLabelWidth = 32;

}  // namespace

// Writes the identity, then the text members, then the three counts and the list through helpers
// that take optionals. The keys are what readers of the JSON look up, so they stay as they are
// even where the text labels differ.
void Processor_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"ElementName", elementName},
                         {"DeviceID", deviceId},
                         {"Family", family},
                         {"Stepping", stepping},
                         {"CPUStatus", cpuStatus},
                         {"HealthState", healthState},
                         {"CurClockSpeed", curClockSpeed},
                         {"MaxClockSpeed", maxClockSpeed},
                         {"ExtBusSpeed", extBusSpeed},
                         {"LoadPercent", loadPercent},
                         {"EnabledState", enabledState},
                         {"RequestedState", requestedState}});
    writeOptionalCount(out, "NumberOfEnabledCores", enabledCores);
    writeOptionalCount(out, "NumberOfCores", cores);
    writeOptionalCount(out, "NumberOfThreadsPerProcessor", threadsPerProcessor);
    writeOptionalList(out, "OperationalState", operationalState);
}

// The rows come out in the order of the calls, which is not the JSON order: the core count stands
// before the enabled cores here. The name member is left out, since the heading already says what
// the block is.
void Processor_Dispatcher::print(bool verbose) const
{
    std::cout << "\nProcessor Instance " << instanceNumber << "\n";
    printProperties({{"Element Name", elementName},
                     {"Device ID", deviceId},
                     {"Family", family},
                     {"Stepping", stepping},
                     {"CPU Status", cpuStatus}},
                    kProcessorLabelWidth, verbose);
    printField("Health State", kProcessorLabelWidth, healthState, verbose);
    printProperties({{"Cur Clock Speed", curClockSpeed},
                     {"Max Clock Speed", maxClockSpeed},
                     {"Ext bus speed", extBusSpeed},
                     {"Enabled State", enabledState},
                     {"Requested State", requestedState},
                     {"Load Percent", loadPercent}},
                    kProcessorLabelWidth, verbose);
    printListProperty("Operational State", kProcessorLabelWidth, operationalState.has_value(),
                      operationalState.value_or(std::vector<std::string>{}), verbose);
    printUintField("Number Of Cores", kProcessorLabelWidth, cores, verbose);
    printUintField("Number Of Enabled Cores", kProcessorLabelWidth, enabledCores, verbose);
    printUintField("Number Of Threads Per Processor", kProcessorLabelWidth, threadsPerProcessor, verbose);
}

// Maps the info to the record field by field and makes no request of its own, so the caller must
// have gathered the info already. The instance number is passed in and goes only into the
// identity.
Processor_Dispatcher makeProcessorDispatcher(const pelk::ProcessorInfo& info, std::int32_t instanceNumber)
{
    Processor_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/ProcessorCollection/Processor", "#Processor.v1_0_0.Processor");
    record.name = "Processor";
    record.elementName = valueOrNA(info.ElementName);
    record.deviceId = valueOrNA(info.DeviceID);
    record.family = valueOrNA(info.FamilyText);
    record.stepping = valueOrNA(info.Stepping);
    record.cpuStatus = valueOrNA(info.CPUStatusText);
    record.healthState = valueOrNA(info.HealthStateText);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    // The speeds and the load arrive as finished text, so no number is formatted here.
    record.curClockSpeed = valueOrNA(info.CurrentClockSpeedText);
    record.maxClockSpeed = valueOrNA(info.MaxClockSpeedText);
    record.extBusSpeed = valueOrNA(info.ExternalBusClockSpeedText);
    record.loadPercent = valueOrNA(info.LoadPercentageText);
    // The counts stay optional numbers and are not turned into text. Mind the change of names:
    // NumberOfHardwareThreads ends up under the JSON key NumberOfThreadsPerProcessor.
    record.enabledCores = info.NumberOfEnabledCores;
    record.cores = info.NumberOfProcessorCores;
    record.threadsPerProcessor = info.NumberOfHardwareThreads;
    record.operationalState = info.OperationalStatusTexts;
    return record;
}

}  // namespace vantrel
