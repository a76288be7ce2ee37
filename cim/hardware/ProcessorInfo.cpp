// Processor records: the join of snapshot and capabilities.
#include "cim/hardware/ProcessorInfo.h"

#include "cim/core/SecondaryRead.h"
#include "cim/core/SnapshotTexts.h"
#include "cim/hardware/ProcessorValueMaps.h"

#include <exception>
#include <stdexcept>

namespace pelk {

namespace {

// The first capabilities record; none when the system has none, and a read
// that failed is noted (or raised) as every secondary read is.
std::optional<CIM_ProcessorCapabilitiesSnapshot> firstCapabilities(IClient* client)
{
    return readOrNothing(CIM_ProcessorCapabilities::cimClassName,
                         [client]() -> std::optional<CIM_ProcessorCapabilitiesSnapshot> {
                             auto instance = firstInstanceOf<CIM_ProcessorCapabilities>(client);
                             // A system without a capabilities instance is a normal result, kept
                             // apart from a failed read, which leaves this lambda as an exception.
                             if (!instance) {
                                 return std::nullopt;
                             }
                             return CIM_ProcessorCapabilities(*instance).snapshot();
                         });
}

}  // namespace

// Joins one processor snapshot with capabilities that may be null. It sends no request, so both
// collectors can share it.
ProcessorInfo makeProcessorInfo(const CIM_ProcessorSnapshot& snapshot,
                                const CIM_ProcessorCapabilitiesSnapshot* capabilities)
{
    ProcessorInfo info;
    static_cast<CIM_ProcessorSnapshot&>(info) = snapshot;
    mapOptionalCode(snapshot.Family, info.FamilyText, processorFamilyText);
    info.MaxClockSpeedText = unitText(snapshot.MaxClockSpeed, " MHz");
    info.CurrentClockSpeedText = unitText(snapshot.CurrentClockSpeed, " MHz");
    info.ExternalBusClockSpeedText = unitText(snapshot.ExternalBusClockSpeed, " MHz");
    info.LoadPercentageText = unitText(snapshot.LoadPercentage, "%");
    // When the count is absent, the field keeps its default "N/A"; a reported 0 is shown as "0".
    if (snapshot.NumberOfEnabledCores) {
        info.NumberOfEnabledCoresText = std::to_string(*snapshot.NumberOfEnabledCores);
    }
    // A null pointer leaves both counts absent.
    if (capabilities != nullptr) {
        if (capabilities->NumberOfHardwareThreads) {
            info.NumberOfHardwareThreads = *capabilities->NumberOfHardwareThreads;
        }
        info.NumberOfProcessorCores = capabilities->NumberOfProcessorCores;
    }
    return info;
}

// Reads all processor snapshots first, then the capabilities once, and joins the same capabilities
// to each record.
std::optional<std::vector<ProcessorInfo>> collectProcessorInfo(IClient* client)
{
    auto snapshots = collectClassRecords<CIM_Processor>(
        client, [](const CIMEnumerationCursor& cursor) { return getProcessor(cursor).snapshot(); });
    // Returning here also spares the capabilities request. An empty list is not caught by this
    // test and goes on to give an empty result.
    if (!snapshots) {
        return std::nullopt;
    }
    auto capabilities = firstCapabilities(client);
    std::vector<ProcessorInfo> records;
    records.reserve(snapshots->size());
    for (const auto& snapshot : *snapshots) {
        // The pointer refers into the local optional, which outlives the loop; the maker copies
        // the counts and keeps no pointer.
        records.push_back(makeProcessorInfo(snapshot, capabilities ? &*capabilities : nullptr));
    }
    return records;
}

// Uses the snapshot of the object as it is held and requests only the capabilities.
ProcessorInfo collectProcessorCapabilities(const CIMHandle<CIM_Processor>& processor)
{
    // Asking for the client first makes an object without one raise before any request is made.
    IClient* client = processor->getClient();
    auto capabilities = firstCapabilities(client);
    return makeProcessorInfo(processor->snapshot(), capabilities ? &*capabilities : nullptr);
}

}  // namespace pelk
