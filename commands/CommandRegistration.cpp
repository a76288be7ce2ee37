#include "commands/CommandRegistration.h"

#include "commands/TargetPathRun.h"
#include "commands/TargetTable.h"
#include "commands/events/IndicationCommand.h"
#include "commands/events/IndicationJsonCommand.h"
#include "commands/system/AccountMenu.h"
#include "commands/system/RolesMenu.h"

namespace vantrel::commands {

void registerCommands(CommandRegistry& registry)
{
    installTargetTable();
    registry.add({CommandRegistry::kTargetPath, CommandMode::text, executeTargetPath});
    registry.add({CommandRegistry::kTargetPath, CommandMode::json, executeTargetPath});
    registry.add({"account", CommandMode::text, accountMenu});
    registry.add({"roles", CommandMode::text, rolesMenu});
    registry.add({"indication", CommandMode::text, doIndication});
    registry.add({"indication", CommandMode::json, jsonIndicationCommand});
}

}  // namespace vantrel::commands
