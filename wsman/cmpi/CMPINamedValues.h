// Ordered named values shared by path keys, instance properties and
// argument lists: insertion order is index order, names match exactly. A
// name is found through a table, so filling an instance with many
// properties costs linear time.
#pragma once

#include "wsman/cmpi/CMPIStoredValue.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pelk {

class CMPINamedValues {
public:
    using Entry = std::pair<std::string, CMPIStoredValue>;

    // Stores a copy of the value under `name`, replacing a value of that name
    // in its place or appending a new one. A null name gives status 4.
    CMPIStatus set(const char* name, const CMPIValue* value, CMPIType type, CMPIValueState state);
    // The value of `name`, borrowed; status 12 when there is none.
    CMPIData get(const char* name, CMPIStatus* rc) const;
    // The value at `index` and its name, borrowed; status 12 beyond the end.
    CMPIData at(CMPICount index, std::string* name, CMPIStatus* rc) const;
    CMPICount count() const { return static_cast<CMPICount>(entries_.size()); }
    const CMPIStoredValue* find(const std::string& name) const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> positions_;
};

}  // namespace pelk
