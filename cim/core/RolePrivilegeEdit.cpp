// Finding and taking single permissions out of a role's privilege entries.
#include "cim/core/RolePrivilegeEntry.h"

#include <optional>

namespace pelk {

namespace {

// Finds one permission by activity and exact, case-sensitive qualifier; grantsPermission only
// reports it, while withdrawPermission runs the same search and erases that index from the entry's
// parallel lists.
std::optional<std::size_t> permissionIndex(const RolePrivilegeEntry& entry, std::int32_t activity,
                                           const std::string& qualifier)
{
    for (std::size_t i = 0; i < entry.activities.size(); ++i) {
        const bool sameQualifier = i < entry.activityQualifiers.size() && entry.activityQualifiers[i] == qualifier;
        if (entry.activities[i] == activity && sameQualifier) {
            return i;
        }
    }
    return std::nullopt;
}

// A list shorter than Activities may lack the index; it is then left alone, since erasing past the
// end is undefined.
template <class T>
void eraseAt(std::vector<T>& list, std::size_t index)
{
    if (index < list.size()) {
        list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

}  // namespace

bool grantsPermission(const RolePrivilegeEntry& entry, std::int32_t activity, const std::string& qualifier)
{
    if (entry.activities.empty()) {
        return entry.activity == activity && entry.qualifier == qualifier;
    }
    return permissionIndex(entry, activity, qualifier).has_value();
}

bool withdrawPermission(RolePrivilegeEntry& entry, std::int32_t activity, const std::string& qualifier)
{
    const auto index = permissionIndex(entry, activity, qualifier);
    if (!index) {
        return false;
    }
    // The same position leaves all three lists, so the rest stay paired: taking 5 on "A" from {5,
    // 7} on {"A", "B"} leaves 7 on "B".
    eraseAt(entry.activities, *index);
    eraseAt(entry.activityQualifiers, *index);
    eraseAt(entry.qualifierFormats, *index);
    return !entry.activities.empty();
}

}  // namespace pelk
