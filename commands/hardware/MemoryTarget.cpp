// The memory target.
#include "commands/hardware/MemoryTarget.h"

#include "cim/core/Associations.h"
#include "cim/hardware/MemoryInfo.h"
#include "commands/CollectionBuilders.h"
#include "commands/InstanceCollectors.h"
#include "commands/SubTargetWalk.h"
#include "commands/hardware/MemoryRecord.h"
#include "commands/hardware/PhysicalAssetTarget.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

namespace vantrel {

std::vector<pelk::CIMHandle<pelk::CIM_Memory>> collectMemories(const CCmdOption& options,
                                                               pelk::CIMEnumerationCursor cursor, std::int32_t index)
{
    return collectClassInstances<pelk::CIM_Memory>(options, std::move(cursor), index);
}

// collectMemories serves as the collecting step: openTarget gets it together with the call that
// starts the enumeration.
int openMemoryTarget(const TargetStep& step)
{
    return openTarget<CMemoryJsonIo>(step, &pelk::CIM_Memory::enumerate, collectMemories);
}

// Builds its records with the same maker as "show", so both outputs change together.
int enumerateMemories(TargetType type)
{
    return enumerateInstances<pelk::collectMemoryInfo, makeMemoryDispatcher>(type);
}

int CMemoryJsonIo::execute()
{
    return subTargetPathStep(*this, [this](TargetType type) -> SubTargetOpen {
        if (type == lookupTargetType("asset")) {
            // The elements are looked up from the extent this target holds, so an asset step leads
            // to the parts that realise this memory only.
            return openAssetBelow(instance_, [](pelk::IClient* client, const auto& memory) {
                return pelk::getRealizingPhysicalElements(client, memory, std::vector<std::string>{});
            });
        }
        // An empty SubTargetOpen stands for every type but asset, the one sub-target a memory has
        // here.
        return {};
    });
}

int CMemoryJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    // Guards the reads of words[0] below, so it has to come first.
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printMemoryHelp);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        const pelk::MemoryInfo info = pelk::makeMemoryInfo(instance_->snapshot());
        return showRecord(makeMemoryDispatcher(info, openedInstanceNumber()), jsonOutput_);
    }
    // Letter case is ignored here, unlike in the fan target: "Enumerate" goes on to enumerateWord.
    if (!equalsIgnoreCase(words[0], "enumerate")) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
        return -1;
    }
    return enumerateWord(words);
}

// Expects the whole word list with "enumerate" already matched in words[0], and looks only at the
// word after it. More words after the type are not looked at.
int CMemoryJsonIo::enumerateWord(const std::vector<std::string>& words)
{
    // Must come before words[1] is read; "enumerate" alone stops here with -1.
    if (words.size() < 2) {
        reportError(-1, "enumerate needs to be followed by the type");
        return -1;
    }
    if (!equalsIgnoreCase(words[1], "asset")) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidEnumerateRequest, words[1]), "");
        return -1;
    }
    // Passes the fixed lower-case word and not words[1], because the test above ignores case: for
    // "ASSET" the builder still gets "asset". The dereference relies on buildCollection giving a
    // value for this word.
    return *buildCollection("asset");
}

}  // namespace vantrel
