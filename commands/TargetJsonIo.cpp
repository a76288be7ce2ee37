// The default step of the target-path walk.
#include "commands/TargetJsonIo.h"

#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "core/TargetVocabulary.h"

#include <stdexcept>

namespace vantrel {

namespace {

constexpr std::int32_t kInvalidTargetPath = 10001;
constexpr std::int32_t kInvalidInstanceNumber = 10003;

}  // namespace

int defaultPathStep(CRootBaseJsonIo& target)
{
    CommandContext& context = CommandContext::instance();
    const CCmdOption& options = context.getOptions();
    if (!context.initialized) {
        throw std::runtime_error("CommandContext is not initialized. Call initialize() first.");
    }
    if (context.targetIndex >= options.targets.size()) {
        return target.executeThis();
    }
    const std::string& word = options.targets[context.targetIndex];
    const std::int32_t code =
        parseInstanceIndex(word) == kInvalidInstanceIndex ? kInvalidInstanceNumber : kInvalidTargetPath;
    reportResult(-1, CMessageCatalog::format(code, word), "");
    return -1;
}

}  // namespace vantrel
