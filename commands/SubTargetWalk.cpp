// The sub-target step of the target-path walk.
#include "commands/SubTargetWalk.h"

#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"

namespace vantrel {

int subTargetPathStep(CRootBaseJsonIo& target, const std::function<SubTargetOpen(TargetType)>& openOf)
{
    CommandContext& context = CommandContext::current();
    CCmdOption& options = context.getOptions();
    if (context.targetIndex >= options.targets.size()) {
        return target.executeThis();
    }
    const std::string word = options.targets[context.targetIndex];
    const std::int32_t instance = parseInstanceIndex(word);
    if (instance == kInvalidInstanceIndex) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidInstanceNumberIn, word), "");
        return -1;
    }
    std::string notFound = CMessageCatalog::format(CatalogCode::NoMatchingInstanceIn, word);
    const SubTargetOpen open = openOf(lookupTargetType(targetBaseName(word)));
    if (!open) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidTargetPathAt, word), "");
        return -1;
    }
    const TargetStep step{context.getConnection(), options, instance, context.targetIndex, std::move(notFound)};
    return guardOpenStep(step, [&] { return open(step); });
}

int subTargetNotBuiltIn(const TargetStep& step)
{
    reportError(-1, step.notFound);
    return -1;
}

}  // namespace vantrel
