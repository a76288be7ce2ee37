#include "core/relay/VeskLogBridge.h"

#include "core/CommandContext.h"
#include "core/VerboseSettings.h"

#include <iostream>

namespace vantrel {
namespace {

bool wanted() {
    CommandContext& context = CommandContext::instance();
    if (context.initialized && context.options) return context.options->verbose;
    return verboseLevel.load() != 0;
}

}  // namespace

void veskLogBridge(std::uint8_t level, const char* text) {
    if ((level != 1 && level != 2) || text == nullptr || !wanted()) return;
    std::ostream& stream = level == 1 ? std::cerr : std::cout;
    stream << "vesk: " << text << std::flush;
}

}  // namespace vantrel
