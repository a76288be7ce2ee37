// The default step of the target-path walk.
#include "commands/TargetJsonIo.h"

#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "core/TargetVocabulary.h"

namespace vantrel {

int defaultPathStep(CRootBaseJsonIo& target)
{
    CommandContext& context = CommandContext::current();
    const CCmdOption& options = context.getOptions();
    if (context.targetIndex >= options.targets.size()) {
        return target.executeThis();
    }
    const std::string& word = options.targets[context.targetIndex];
    const CatalogCode code = parseInstanceIndex(word) == kInvalidInstanceIndex ? CatalogCode::InvalidInstanceNumberIn
                                                                                : CatalogCode::InvalidTargetPathAt;
    reportResult(-1, CMessageCatalog::format(code, word), "");
    return -1;
}

}  // namespace vantrel
