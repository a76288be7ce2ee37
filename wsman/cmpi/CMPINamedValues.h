// Ordered named values shared by path keys, instance properties and
// argument lists: insertion order is index order, names match exactly. A
// small set is searched in place; past a few dozen names a table finds
// them (NameIndex.h), so filling an instance with many properties costs
// linear time.
#pragma once

#include "wsman/cmpi/CMPIStoredValue.h"
#include "wsman/cmpi/NameIndex.h"

#include <string>
#include <string_view>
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
    // value is released. With `keepKey`, a value that replaces one in the
    // key state takes that state too.
    CMPIStatus place(const char* name, CMPIStoredValue stored, bool keepKey = false);
    // As place for a name the set does not hold yet; when it holds it,
    // nothing changes, the value is released and the status is 11.
    CMPIStatus placeNew(const char* name, CMPIStoredValue stored);
    // As place for a name the caller knows the set does not hold (a reader
    // filling a new container with names it has told apart): no search.
    CMPIStatus placeDistinct(std::string_view name, CMPIStoredValue stored);
    // The value of `name`, borrowed; status 12 when there is none.
    CMPIData get(const char* name, CMPIStatus* rc) const;
    // The value at `index` and its name, borrowed; status 12 beyond the end.
    CMPIData at(CMPICount index, std::string* name, CMPIStatus* rc) const;
    CMPICount count() const { return static_cast<CMPICount>(entries_.size()); }
    // Makes room for `count` values in all, so that adding them moves
    // nothing. Throws std::bad_alloc when it cannot.
    void reserve(size_t count);
    const CMPIStoredValue* find(std::string_view name) const;
    CMPIStoredValue* find(std::string_view name);
    const std::vector<Entry>& entries() const { return entries_; }

private:
    static constexpr size_t kNpos = static_cast<size_t>(-1);
    // Searching in place beats hashing up to about this many names.
    static constexpr size_t kIndexFrom = 32;

    size_t indexOf(std::string_view name) const;
    // The index of `name` through the table; when absent, the table takes
    // the next entry's place for it and kNpos is returned.
    size_t claimIndex(std::string_view name);
    // The names of the entries by position, for the index.
    auto nameAt() const
    {
        return [this](uint32_t position) -> std::string_view { return entries_[position].first; };
    }
    // Appends an entry and keeps the table, when there is one, in step
    // (`claimed`: the table already names it).
    void append(std::string_view name, CMPIStoredValue stored, bool claimed);

    std::vector<Entry> entries_;
    // Empty until the set holds kIndexFrom names.
    NameIndex index_;
};

}  // namespace pelk
