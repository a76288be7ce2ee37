// Access to the thread's command words with the context's own failure text.
#include "help/HelpContext.h"

#include "core/CommandContext.h"

namespace vantrel {

const HelpWords& helpContextWords() {
    return CommandContext::current().words;
}

}  // namespace vantrel
