// The root's table of open steps. A target adds itself with one row: its word
// and its open step (usually openTarget with its class, command class and
// collector; a target with a step of its own names that function).
#include "commands/RootTargetTable.h"

#include "commands/system/ComputerSystemTarget.h"
#include "commands/system/RoleTarget.h"
#include "commands/system/UserTarget.h"

#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

namespace {

const std::vector<std::pair<std::string_view, TargetHandler>>& rows()
{
    static const std::vector<std::pair<std::string_view, TargetHandler>> table = {
        {"computersystem", openComputerSystemTarget},
        {"user", openUserTarget},
        {"role", openRoleTarget},
    };
    return table;
}

}  // namespace

const std::map<TargetType, TargetHandler>& rootTargetHandlers()
{
    static const std::map<TargetType, TargetHandler> handlers = [] {
        std::map<TargetType, TargetHandler> byType;
        for (const auto& [word, handler] : rows()) {
            byType.emplace(lookupTargetType(word), handler);
        }
        return byType;
    }();
    return handlers;
}

}  // namespace vantrel
