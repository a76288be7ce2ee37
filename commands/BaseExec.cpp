// Output settings of the text-mode executors.
#include "commands/BaseExec.h"

#include "core/CommandContext.h"
#include "core/VerboseSettings.h"

#include <algorithm>
#include <limits>

namespace vantrel {

// Takes an executor's verbosity and output format from the current command's options, keeping the
// defaults while the context is uninitialised.
bool isJsonOutput(const CCmdOption& options) { return options.jsonMode || options.agentMode; }

CBaseExec::CBaseExec()
{
    CommandContext& context = CommandContext::instance();
    if (!context.initialized) {
        return;
    }
    const CCmdOption& options = context.getOptions();
    if (options.verbose) {
        // Clamped before narrowing: 300 becomes 255 instead of wrapping to 44, and -1 becomes 0.
        verboseLevel_ = static_cast<std::uint8_t>(
            std::clamp<std::int32_t>(verboseLevel.load(), 0, std::numeric_limits<std::uint8_t>::max()));
    }
    jsonOutput_ = isJsonOutput(options);
}

}  // namespace vantrel
