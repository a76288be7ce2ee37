// The fan target.
#include "commands/hardware/FanTarget.h"

#include "cim/core/Associations.h"
#include "cim/hardware/FanInfo.h"
#include "commands/CollectionBuilders.h"
#include "commands/InstanceCollectors.h"
#include "commands/SubTargetWalk.h"
#include "commands/hardware/FanRecord.h"
#include "commands/hardware/PhysicalAssetTarget.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

namespace vantrel {

std::vector<pelk::CIMHandle<pelk::CIM_Fan>> collectFans(const CCmdOption& options, pelk::CIMEnumerationCursor cursor,
                                                        std::int32_t index)
{
    return collectClassInstances<pelk::CIM_Fan>(options, std::move(cursor), index);
}

// Hands openTarget the call that starts the enumeration and collectFans, which turns the cursor
// into fan handles.
int openFanTarget(const TargetStep& step)
{
    return openTarget<CFanJsonIo>(step, &pelk::CIM_Fan::enumerate, collectFans);
}

// Uses the same record maker as "show", so a change in makeFanDispatcher reaches the listing and
// the single fan alike.
int enumerateFans(TargetType type)
{
    return enumerateInstances<pelk::collectFanInfo, makeFanDispatcher>(type);
}

int CFanJsonIo::execute()
{
    return subTargetPathStep(*this, [this](TargetType type) -> SubTargetOpen {
        if (type == lookupTargetType("asset")) {
            // The callback looks up the physical elements from the fan this target holds, so the
            // asset step is bound to this one fan.
            return openAssetBelow(instance_, [](pelk::IClient* client, const auto& fan) {
                return pelk::getFanPhysicalElements(client, fan);
            });
        }
        // Any type other than asset gets an empty SubTargetOpen, as a fan has no other sub-target
        // here.
        return {};
    });
}

int CFanJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    // Has to stay ahead of the tests below, which read words[0] without a check.
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printFanHelp);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        const pelk::FanInfo info = pelk::makeFanInfo(instance_->snapshot(), instance_);
        return showRecord(makeFanDispatcher(info, openedInstanceNumber()), jsonOutput_);
    }
    // Compared letter for letter, unlike "show" above: "SHOW" shows the fan, but "Enumerate" ends
    // here as an invalid command.
    if (words[0] != "enumerate") {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
        return -1;
    }
    if (words.size() < 2) {
        reportResult(-1, "enumerate needs to be followed by the type", "");
        return -1;
    }
    if (words[1] != "asset") {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidEnumerateRequest, words[1]), "");
        return -1;
    }
    // Only "asset" gets this far. The result is dereferenced without a test, so this relies on
    // buildCollection giving a value for that word.
    return *buildCollection(words[1]);
}

}  // namespace vantrel
