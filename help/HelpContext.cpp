// Access to the thread's command words with the context's own failure text.
#include "help/HelpContext.h"

#include "core/CommandContext.h"

#include <stdexcept>

namespace vantrel {

const HelpWords& helpContextWords() {
    auto& context = CommandContext::instance();
    if (!context.initialized) {
        throw std::runtime_error("CommandContext is not initialized. Call initialize() first.");
    }
    return context.words;
}

}  // namespace vantrel
