#include "commands/redirection/ManagedSystemValue.h"

#include "core/MessageCatalog.h"
#include "platform/OutsideArgument.h"

namespace vantrel {

std::string managedSystemValueRefusal(std::string_view what, std::string_view value)
{
    const std::string reason = platform::outsideArgumentRefusal(value);
    if (reason.empty()) return {};
    return CMessageCatalog::format(CatalogCode::ManagedSystemValueRejected, std::string(what), reason);
}

}  // namespace vantrel
