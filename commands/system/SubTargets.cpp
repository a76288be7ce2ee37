// The sub-targets of the computersystem target and its enumerate words.
#include "commands/system/SubTargets.h"

#include "commands/CollectionBuilders.h"
#include "commands/InstanceCollectors.h"
#include "commands/hardware/FanTarget.h"
#include "commands/hardware/MemoryTarget.h"
#include "commands/hardware/PhysicalAssetTarget.h"
#include "commands/hardware/ProcessorTarget.h"
#include "commands/hardware/SensorTarget.h"
#include "commands/system/ComputerSystemJsonIo.h"
#include "commands/system/InstanceListings.h"
#include "commands/system/UserTarget.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"

namespace vantrel {

namespace {

using SystemHandle = pelk::CIMHandle<pelk::CIM_ComputerSystem>;
using SystemWalk = pelk::CIMEnumerationCursor (*)(pelk::IClient*, SystemHandle);

// Finds the element among those the walk gives from a copy of the system
// and walks on in `Command` built around it.
template <class Command, SystemWalk walk, auto collect>
SubTargetOpen openBelowSystem(const SystemHandle& system)
{
    // Connects the kinds of parts below a computer system to the steps that open them, and answers
    // the system's enumerate words. computerSystemSubTarget chooses an instance of
    // openBelowSystem, which fixes the command class, the walk from the system and the collector
    // at compile time. The result is a function, and no part is looked up until it is called with
    // a step. It holds the system by reference, hence the lifetime rule for `system`.
    return [&system](const TargetStep& step) {
        return openTarget<Command>(
            step, [&system](pelk::IClient* client) { return walk(client, SystemHandle(system)); }, collect);
    };
}

}  // namespace

SubTargetOpen computerSystemSubTarget(TargetType type, const SystemHandle& system)
{
    // Compares target types, not words, so whatever words lookupTargetType maps to one type are
    // treated alike.
    const auto is = [type](std::string_view word) { return type == lookupTargetType(word); };
    if (is("user")) {
        return openBelowSystem<CUserJsonIo, &pelk::CIM_ComputerSystem::getAccounts, listAccounts>(system);
    }
    if (is("processor")) {
        return openBelowSystem<CProcessorJsonIo, &pelk::CIM_ComputerSystem::getProcessors, collectProcessors>(
            system);
    }
    if (is("fan")) {
        return openBelowSystem<CFanJsonIo, &pelk::CIM_ComputerSystem::getFans, collectFans>(system);
    }
    if (is("sensor")) {
        return openBelowSystem<CSensorJsonIo, &pelk::CIM_ComputerSystem::getSensors, collectSensors>(system);
    }
    if (is("asset")) {
        return openBelowSystem<CPhysicalAssetJsonIo, &pelk::CIM_ComputerSystem::getPhysicalPackages,
                               buildPhysicalAssets>(system);
    }
    if (is("memory")) {
        return openBelowSystem<CMemoryJsonIo, &pelk::CIM_ComputerSystem::getMemory, collectMemories>(system);
    }
    return {};
}

int CComputerSystemJsonIo::enumerateSubcomponents(const std::vector<std::string>& words)
{
    // The type is expected at words[1], after the enumerate word itself.
    if (words.size() < 2) {
        reportResult(-1, "enumerate needs to be followed by the type", "");
        return -1;
    }
    // An empty result means that no collection was built for the word, and the request is reported
    // as invalid below. Any code it does give, failure included, is returned without a further
    // report here.
    if (auto result = buildCollection(words[1])) {
        return *result;
    }
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidEnumerateRequest, words[1]), "");
    return -1;
}

}  // namespace vantrel
