// Selector and property tables of the request options.
#include "wsman/soap/RequestOptions.h"

#include <algorithm>

namespace pelk {

bool SelectorTable::add(std::string name, RequestValue value)
{
    auto same = [&](const auto& entry) { return entry.first == name; };
    // The first value of a name wins; names are compared exactly, including case.
    if (std::any_of(entries_.begin(), entries_.end(), same)) {
        return false;
    }
    entries_.emplace_back(std::move(name), std::move(value));
    return true;
}

// Returns the list for a name, adding an empty one at the end if needed. The reference holds only
// until another name is added, which may move the entries.
std::vector<RequestValue>& PropertyTable::slot(const std::string& name)
{
    for (auto& entry : entries_) {
        if (entry.first == name) {
            return entry.second;
        }
    }
    return entries_.emplace_back(name, std::vector<RequestValue>()).second;
}

void PropertyTable::add(const std::string& name, RequestValue value)
{
    slot(name).push_back(std::move(value));
}

}  // namespace pelk
