// The asset target.
#include "commands/hardware/PhysicalAssetTarget.h"

#include "commands/InstanceCollectors.h"
#include "commands/InstanceTarget.h"
#include "commands/hardware/PhysicalAssetRecord.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

namespace vantrel {

namespace {

// Opens, enumerates and shows physical elements as assets. The root's path word and the
// sub-targets below a device both pass their cursor to buildPhysicalAssets, which wraps each
// element in its own asset. Enumeration works from snapshots instead, and both ways end in
// makePhysicalAssetDispatcher.
std::optional<std::vector<pelk::PhysicalAssetInfo>> collectAssetInfo(pelk::IClient* client)
{
    return pelk::CPhysicalAsset::enumerateSnapshots(client);
}

}  // namespace

std::vector<pelk::CPhysicalAsset> buildPhysicalAssets(const CCmdOption& options, pelk::CIMEnumerationCursor cursor,
                                                      std::int32_t index)
{
    // Built from the command's options and handed to the collector, which needs it to report an
    // element that fails.
    InstanceFailureReport report(options);
    return pelk::collectFromCursor<pelk::CPhysicalAsset>(
        std::move(cursor), index,
        [](const pelk::CIMEnumerationCursor& current) {
            return pelk::CPhysicalAsset(pelk::getPhysicalElement(current));
        },
        report);
}

int openAssetTarget(const TargetStep& step)
{
    return openTarget<CPhysicalAssetJsonIo>(step, &pelk::CIM_PhysicalElement::enumerate, buildPhysicalAssets);
}

int enumerateAssets(TargetType type)
{
    return enumerateInstances<collectAssetInfo, makePhysicalAssetDispatcher>(type);
}

int CPhysicalAssetJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    // Must come before words[0] is read, since an empty list has no first element.
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printAssetHelp);
    }
    // The word matches in any case; another word is reported by name and ends the command with -1.
    if (!equalsIgnoreCase(words[0], "show")) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
        return -1;
    }
    const pelk::PhysicalAssetInfo info =
        pelk::CPhysicalAsset::makeAssetInfo(asset_.snapshot(), &asset_, nullptr);
    return showRecord(makePhysicalAssetDispatcher(info, openedInstanceNumber()), jsonOutput_);
}

}  // namespace vantrel
