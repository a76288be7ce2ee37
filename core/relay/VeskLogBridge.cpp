/*
 * Filters the relay library's log lines by level and verbosity and picks their stream. A thread
 * whose command context holds options is judged by them; on other threads the process-wide verbose
 * level and the flag stored by setVeskLogForJson decide.
 */
#include "core/relay/VeskLogBridge.h"

#include "core/CommandContext.h"
#include "core/VerboseSettings.h"

#include <atomic>
#include <iostream>

namespace vantrel {
namespace {

std::atomic<bool> relayRunAnswersJson{false};

bool wanted() {
    CommandContext& context = CommandContext::instance();
    if (context.initialized && context.options) return context.options->verbose;
    return verboseLevel.load() != 0;
}

// Standard output of a JSON run carries its documents and nothing else.
bool answersJson() {
    CommandContext& context = CommandContext::instance();
    if (context.initialized && context.options) return context.options->jsonMode || context.options->agentMode;
    return relayRunAnswersJson.load();
}

}  // namespace

void veskLogBridge(std::uint8_t level, const char* text) {
    if ((level != 1 && level != 2) || text == nullptr || !wanted()) return;
    // Level 1 goes to standard error in any run, level 2 only when the run answers in JSON.
    std::ostream& stream = level == 1 || answersJson() ? std::cerr : std::cout;
    stream << "vesk: " << text << std::flush;
}

void setVeskLogForJson(bool json) { relayRunAnswersJson.store(json); }

}  // namespace vantrel
