// The power-supply target.
#include "commands/hardware/PowerSupplyTarget.h"

#include "cim/core/Associations.h"
#include "cim/hardware/PowerSupplyInfo.h"
#include "commands/CollectionBuilders.h"
#include "commands/InstanceCollectors.h"
#include "commands/SubTargetWalk.h"
#include "commands/hardware/PhysicalAssetTarget.h"
#include "commands/hardware/PowerSupplyRecord.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

namespace vantrel {

// Opens, lists and runs commands on power supplies. openPowerSupplyTarget pairs the class
// enumeration with collectPowerSupplies to reach the instance that CPowerSupplyJsonIo then works
// on. There, execute offers the asset step of the path, while executeThis acts on the command
// words. Both show and the enumeration build their output through makePowerSupplyDispatcher, so
// they share one layout. A rejected command word is reported before -1 is returned.
bool isEnumerateWord(const std::string& word) { return equalsIgnoreCase(word, "enumerate"); }

std::vector<pelk::CIMHandle<pelk::CIM_PowerSupply>> collectPowerSupplies(const CCmdOption& options,
                                                                         pelk::CIMEnumerationCursor cursor,
                                                                         std::int32_t index)
{
    return collectClassInstances<pelk::CIM_PowerSupply>(options, std::move(cursor), index);
}

int openPowerSupplyTarget(const TargetStep& step)
{
    return openTarget<CPowerSupplyJsonIo>(step, &pelk::CIM_PowerSupply::enumerate, collectPowerSupplies);
}

int enumeratePowerSupplies(TargetType type)
{
    return enumerateInstances<pelk::collectPowerSupplyInfo, makePowerSupplyDispatcher>(type);
}

int CPowerSupplyJsonIo::execute()
{
    return subTargetPathStep(*this, [this](TargetType type) -> SubTargetOpen {
        if (type == lookupTargetType("asset")) {
            return openAssetBelow(instance_, [](pelk::IClient* client, const auto& powerSupply) {
                return pelk::getPowerSupplyPhysicalElements(client, powerSupply);
            });
        }
        // An empty opener means that no target of this type opens below a power supply; asset is
        // the only one that does.
        return {};
    });
}

int CPowerSupplyJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printPowerSupplyHelp);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        // The record is built from a snapshot of the opened instance, so show needs no second
        // enumeration.
        const pelk::PowerSupplyInfo info = pelk::makePowerSupplyInfo(instance_->snapshot());
        return showRecord(makePowerSupplyDispatcher(info, openedInstanceNumber()), jsonOutput_);
    }
    if (!isEnumerateWord(words[0])) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
        return -1;
    }
    // This must come before words[1] is read: a lone "enumerate" gives a list of one word, and
    // index 1 would lie past its end.
    if (words.size() < 2) {
        reportResult(-1, "enumerate needs to be followed by the type", "");
        return -1;
    }
    if (!equalsIgnoreCase(words[1], "asset")) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidEnumerateRequest, words[1]), "");
        return -1;
    }
    return *buildCollection("asset");
}

}  // namespace vantrel
