/*
 * Hands doHelp to the command registry as its help function.
 */
#include "help/HelpRegistration.h"

#include "help/Help.h"

namespace vantrel::help {

void registerCommands(CommandRegistry& registry) { registry.setHelp(doHelp); }

}  // namespace vantrel::help
