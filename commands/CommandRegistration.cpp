/*
 * Fills the command registry with the library's entry points, each under a command word and an
 * output mode. Two hooks are set before the registry is touched: the target table is installed,
 * and the target path walk becomes the entry for nested targets. That same walk is registered for
 * the target path in both modes, so top-level and nested commands run through one function. The
 * other entries bind menus, redirection, update, indication and raw commands to their handlers.
 */
#include "commands/CommandRegistration.h"

#include "commands/NestedTargetRun.h"
#include "commands/TargetPathRun.h"
#include "commands/TargetTable.h"
#include "commands/profiles/CapabilitiesCommand.h"
#include "commands/profiles/JsonSoftwareUpdate.h"
#include "commands/profiles/SoftwareUpdate.h"
#include "commands/raw/RawCommand.h"
#include "commands/redirection/TextRedirectionCommands.h"
#include "commands/redirection/USBRedirectionCommands.h"
#include "commands/indications/IndicationCommand.h"
#include "commands/indications/IndicationJsonCommand.h"
#include "commands/system/AccountMenu.h"
#include "commands/system/RolesMenu.h"
#include "commands/system/PowerSchedulerCommand.h"
#include "commands/system/UnownCommand.h"

namespace vantrel::commands {

void registerCommands(CommandRegistry& registry)
{
    installTargetTable();
    setNestedTargetEntry(executeTargetPath);
    registry.add({CommandRegistry::kTargetPath, CommandMode::text, executeTargetPath});
    registry.add({CommandRegistry::kTargetPath, CommandMode::json, executeTargetPath});
    registry.add({"account", CommandMode::text, accountMenu});
    registry.add({"roles", CommandMode::text, rolesMenu});
    registry.add({"capabilities", CommandMode::text, showCapabilities});
    // The text key includes the verb, while the JSON entry is registered under the bare word; the
    // two redirection commands follow the same pattern, with one JSON handler beside separate
    // connect and disconnect entries.
    registry.add({"softwareupdate start", CommandMode::text, updateSoftware});
    registry.add({"softwareupdate", CommandMode::json, jsonSoftwareUpdateCommand});
    registry.add({"raw", CommandMode::text, doRaw});
    registry.add({"indication", CommandMode::text, doIndication});
    registry.add({"indication", CommandMode::json, jsonIndicationCommand});
    registry.add({"textredirection connect", CommandMode::text, connectTextRedirection});
    registry.add({"textredirection disconnect", CommandMode::text, disableTextRedirectionInteractive});
    registry.add({"textredirection", CommandMode::json, jsonTextRedirectionCommand});
    registry.add({"usbredirection connect", CommandMode::text, connectUSBRedirection});
    registry.add({"usbredirection disconnect", CommandMode::text, disableUSBRedirectionInteractive});
    registry.add({"usbredirection", CommandMode::json, jsonUsbRedirectionCommand});
    // The maker's power scheduler and provisioning service.
    registry.add({"powerscheduler", CommandMode::text, doPowerscheduler});
    // One handler serves both modes here, so it has to tell them apart itself; "unown" has a
    // handler for each mode.
    registry.add({"powerscheduler", CommandMode::json, doPowerscheduler});
    registry.add({"unown", CommandMode::text, doUnown});
    registry.add({"unown", CommandMode::json, unownRequest});
}

}  // namespace vantrel::commands
