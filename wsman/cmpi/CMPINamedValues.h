// Ordered named values shared by path keys, instance properties and
// argument lists: insertion order is index order, names match exactly. A
// small set is searched in place; past a few dozen names a table finds
// them, so filling an instance with many properties costs linear time.
#pragma once

#include "wsman/cmpi/CMPIStoredValue.h"

#include <functional>
#include <string>
#include <string_view>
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
    // As set, with a value already made for this container; on failure the
    // value is released.
    CMPIStatus place(const char* name, CMPIStoredValue stored);
    // The value of `name`, borrowed; status 12 when there is none.
    CMPIData get(const char* name, CMPIStatus* rc) const;
    // The value at `index` and its name, borrowed; status 12 beyond the end.
    CMPIData at(CMPICount index, std::string* name, CMPIStatus* rc) const;
    CMPICount count() const { return static_cast<CMPICount>(entries_.size()); }
    const CMPIStoredValue* find(std::string_view name) const;
    const std::vector<Entry>& entries() const { return entries_; }

private:
    static constexpr size_t kNpos = static_cast<size_t>(-1);
    // Searching in place beats hashing up to about this many names.
    static constexpr size_t kIndexFrom = 32;

    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>()(name); }
    };

    size_t indexOf(std::string_view name) const;
    // Appends an entry and keeps the table, when there is one, in step.
    void append(const char* name, CMPIStoredValue stored);

    std::vector<Entry> entries_;
    // Empty until the set holds kIndexFrom names.
    std::unordered_map<std::string, size_t, NameHash, std::equal_to<>> positions_;
};

}  // namespace pelk
