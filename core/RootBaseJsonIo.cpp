// Output settings of a command-target object.
#include "core/RootBaseJsonIo.h"

#include "core/CommandContext.h"
#include "platform/VerboseSettings.h"

#include <algorithm>
#include <limits>

namespace vantrel {
namespace {

// The level of -v is any number; a target keeps it in one byte without wrapping.
std::uint8_t byteLevel(std::int32_t level) {
    return static_cast<std::uint8_t>(
        std::clamp<std::int32_t>(level, 0, std::numeric_limits<std::uint8_t>::max()));
}

}  // namespace

CRootBaseJsonIo::CRootBaseJsonIo() {
    CommandContext& context = CommandContext::instance();
    if (!context.initialized) {
        return;
    }
    const CCmdOption& options = context.getOptions();
    verboseLevel_ = options.verbose ? byteLevel(verboseLevel.load()) : 0;
    jsonOutput_ = options.jsonMode || options.agentMode;
}

}  // namespace vantrel
