/*
 * Turns the reason an outside-argument check gives into one catalog message that names the value;
 * both public functions go through the same helper, so an accepted value's empty reason stays
 * empty and callers can test for it.
 */
#include "commands/redirection/ManagedSystemValue.h"

#include "core/MessageCatalog.h"
#include "platform/OutsideArgument.h"

namespace vantrel {

namespace {

std::string refusalOf(std::string_view what, const std::string& reason)
{
    if (reason.empty()) return {};
    return CMessageCatalog::format(CatalogCode::ManagedSystemValueRejected, std::string(what), reason);
}

}  // namespace

std::string managedSystemValueRefusal(std::string_view what, std::string_view value)
{
    return refusalOf(what, platform::outsideArgumentRefusal(value));
}

std::string managedSystemHostRefusal(std::string_view what, std::string_view host, std::size_t joined)
{
    return refusalOf(what, platform::outsideHostRefusal(host, joined));
}

}  // namespace vantrel
