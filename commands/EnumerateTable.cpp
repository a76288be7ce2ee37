// The root's table of enumerate handlers. A target adds itself with one row:
// its word and its handler (usually enumerateRecords with its collector and
// its output record's maker, see EnumerateRecords.h).
#include "commands/EnumerateTable.h"

#include "commands/system/ComputerSystemTarget.h"
#include "commands/system/RoleTarget.h"
#include "commands/system/UserTarget.h"

#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {

namespace {

const std::vector<std::pair<std::string_view, EnumerateHandler>>& rows()
{
    static const std::vector<std::pair<std::string_view, EnumerateHandler>> table = {
        {"computersystem", enumerateComputerSystemCommand},
        {"user", enumerateUserCommand},
        {"role", enumerateRoleCommand},
    };
    return table;
}

}  // namespace

const std::map<TargetType, EnumerateHandler>& enumerateTargetHandlers()
{
    static const std::map<TargetType, EnumerateHandler> handlers = [] {
        std::map<TargetType, EnumerateHandler> byType;
        for (const auto& [word, handler] : rows()) {
            byType.emplace(lookupTargetType(word), handler);
        }
        return byType;
    }();
    return handlers;
}

}  // namespace vantrel
