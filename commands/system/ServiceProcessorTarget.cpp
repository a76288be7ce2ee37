// Opening, showing and enumerating service processors.
#include "commands/system/ServiceProcessorTarget.h"

#include "cim/core/InstanceCollector.h"
#include "cim/services/ComputerSystemInfo.h"
#include "commands/EnumerateRecords.h"
#include "commands/InstanceCollectors.h"
#include "commands/ShowOnlyTarget.h"
#include "commands/TargetRecord.h"
#include "commands/system/ComputerSystemRecords.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"

#include <algorithm>

namespace vantrel {

namespace {

// Opens, shows and lists the computer systems that are management controllers.
// isManagementController is the common filter: opening a target applies it to instance snapshots,
// enumerating applies it to the information records. Showing and enumerating both fill a
// computer-system record through buildComputerSystemCollection and wrap it in
// ServiceProcessorListing, which changes the heading of the text form and leaves the JSON as it
// is.
const char* const kTitle = "Service Processor";

// The computer-system record under the service processor's heading.
struct ServiceProcessorListing : IJsonSerializable {
    void toJson(Json::Value& out) const override { record.toJson(out); }
    bool fromJson(const Json::Value&) override { return false; }
    void print(bool verbose) const override { record.print(verbose, kTitle); }
    ComputerSystem_Dispatcher record;
};

std::vector<pelk::CIMHandle<pelk::CIM_ComputerSystem>> listManagementControllers(const TargetStep& step)
{
    // Collects all instances, not just the requested one, because positions count after the
    // filter: among host, controller, host, controller, position 1 is the fourth system.
    auto systems = collectClassInstances<pelk::CIM_ComputerSystem>(
        step.options, pelk::CIM_ComputerSystem::enumerate(&step.connection), pelk::kAllInstances);
    std::erase_if(systems, [](const auto& system) { return !isManagementController(system->snapshot()); });
    return systems;
}

}  // namespace

bool isManagementController(const pelk::CIM_ComputerSystemSnapshot& system)
{
    // A system without Dedicated texts is no controller; the test must come before the value is
    // dereferenced.
    if (!system.DedicatedTexts) {
        return false;
    }
    const auto& texts = *system.DedicatedTexts;
    // Compares whole texts, case included, so a longer text that merely contains the words does
    // not match.
    return std::find(texts.begin(), texts.end(), "Management Controller") != texts.end();
}

int openServiceProcessorTarget(const TargetStep& step)
{
    return guardOpenStep(step, [&]() -> int {
        auto controllers = listManagementControllers(step);
        // [*] keeps every controller and works on the first, as every other target does.
        const std::int32_t position = step.instance == pelk::kAllInstances ? 0 : step.instance;
        // The test for negative numbers comes first, so the cast to size_t never sees one. With no
        // controllers, position 0 also ends here.
        if (position < 0 || static_cast<std::size_t>(position) >= controllers.size()) {
            return reportTargetNotFound(step);
        }
        CServiceProcessorJsonIo target(controllers[static_cast<std::size_t>(position)]);
        return continueWalk(step, target);
    });
}

int enumerateServiceProcessors(TargetType type)
{
    return enumerateRecords(
        type,
        [](pelk::IClient& connection) {
            auto systems = pelk::listComputerSystemInfo(&connection);
            // A missing result is passed on as it is, distinct from a list that the filter has
            // emptied.
            if (systems) {
                std::erase_if(*systems, [](const auto& system) { return !isManagementController(system); });
            }
            return systems;
        },
        [](const pelk::ComputerSystemInfo& info, std::int32_t instance) {
            ServiceProcessorListing listing;
            buildComputerSystemCollection(listing.record, info, instance);
            return listing;
        });
}

int CServiceProcessorJsonIo::executeThis()
{
    // The system's information is read inside the callback, so nothing is read unless
    // runShowOnlyWords calls it.
    return runShowOnlyWords(jsonOutput_, nullptr, [this] {
        ServiceProcessorListing listing;
        buildComputerSystemCollection(listing.record, pelk::readComputerSystemInfo(instance_),
                                      openedInstanceNumber());
        return showRecord(listing, jsonOutput_);
    });
}

}  // namespace vantrel
