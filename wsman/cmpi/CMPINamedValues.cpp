// Ordered named values of native containers.
#include "wsman/cmpi/CMPINamedValues.h"

#include <new>

namespace pelk {

namespace {

// The state in the data tells a missing value from a stored null even when the caller passes no
// status pointer.
CMPIData notFound(CMPIStatus* rc)
{
    setStatus(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
    CMPIData data;
    data.state = CMPI_notFound;
    return data;
}

}  // namespace

CMPIStatus CMPINamedValues::set(const char* name, const CMPIValue* value, CMPIType type, CMPIValueState state)
{
    if (name == nullptr) {
        return {CMPI_RC_ERR_INVALID_PARAMETER, std::nullopt};
    }
    try {
        // Making the copy can itself run out of memory, before place and its own handler are
        // entered, so this needs a handler here.
        return place(name, CMPIStoredValue(value, type, state));
    } catch (const std::bad_alloc&) {
        return {CMPI_RC_ERR_FAILED, std::nullopt};
    }
}

CMPIStatus CMPINamedValues::place(const char* name, CMPIStoredValue stored, bool keepKey)
{
    if (name == nullptr) {
        return {CMPI_RC_ERR_INVALID_PARAMETER, std::nullopt};
    }
    try {
        // With a table, one search finds the name or claims the next place.
        const bool indexed = !index_.empty();
        // When claimIndex returns kNpos, the table already names the next position. append must
        // therefore follow at once and be told so through `indexed`; indexOf changes nothing.
        const size_t index = indexed ? claimIndex(name) : indexOf(name);
        if (index == kNpos) {
            append(name, std::move(stored), indexed);
            return {};
        }
        CMPIStoredValue& old = entries_[index].second;
        // The key bit is added to the new value's own state, so its other state bits survive.
        if (keepKey && (old.state() & CMPI_keyValue) != 0) {
            stored.setState(stored.state() | CMPI_keyValue);
        }
        old = std::move(stored);
    } catch (const std::bad_alloc&) {
        return {CMPI_RC_ERR_FAILED, std::nullopt};
    }
    return {};
}

CMPIStatus CMPINamedValues::placeNew(const char* name, CMPIStoredValue stored)
{
    if (name == nullptr) {
        return {CMPI_RC_ERR_INVALID_PARAMETER, std::nullopt};
    }
    try {
        const bool indexed = !index_.empty();
        // A name that is found leaves both table and entries as they were, so the refusal needs no
        // undoing.
        if ((indexed ? claimIndex(name) : indexOf(name)) != kNpos) {
            return {CMPI_RC_ERR_ALREADY_EXISTS, std::nullopt};
        }
        append(name, std::move(stored), indexed);
    } catch (const std::bad_alloc&) {
        return {CMPI_RC_ERR_FAILED, std::nullopt};
    }
    return {};
}

CMPIStatus CMPINamedValues::placeDistinct(std::string_view name, CMPIStoredValue stored)
{
    try {
        // Passing false makes append enter the name in the table itself when one is due.
        append(name, std::move(stored), false);
    } catch (const std::bad_alloc&) {
        return {CMPI_RC_ERR_FAILED, std::nullopt};
    }
    return {};
}

size_t CMPINamedValues::claimIndex(std::string_view name)
{
    // The position claimed is the one the next entry will get: with 40 entries, indexes 0 to 39,
    // an absent name is given 40.
    const uint32_t found = index_.findOrInsert(name, static_cast<uint32_t>(entries_.size()), nameAt());
    return found == NameIndex::kNone ? kNpos : found;
}

// A claimed name needs only its entry, and a set below 32 entries has no table. The 32nd entry
// finds the table empty and enters indexes 0 to 31; after that an unclaimed name enters just its
// own index. On failure the entries are left as before the call.
void CMPINamedValues::append(std::string_view name, CMPIStoredValue stored, bool claimed)
{
    try {
        entries_.emplace_back(name, std::move(stored));
    } catch (...) {
        // The table must not name an entry that is not there.
        if (claimed) {
            // An empty table is a valid state: indexOf searches the entries in place, and the next
            // append builds the table again from index 0.
            index_.clear();
        }
        throw;
    }
    if (claimed || entries_.size() < kIndexFrom) {
        return;
    }
    try {
        for (size_t i = index_.empty() ? 0 : entries_.size() - 1; i < entries_.size(); ++i) {
            index_.insert(static_cast<uint32_t>(i), nameAt());
        }
    } catch (...) {
        // A table that misses names would hide them: drop both.
        index_.clear();
        entries_.pop_back();
        throw;
    }
}

void CMPINamedValues::reserve(size_t count)
{
    entries_.reserve(count);
    // A set below 32 entries builds no table, so it needs no room for one.
    if (count >= kIndexFrom) {
        index_.reserve(count);
    }
}

// A table that is not empty is trusted alone, without a second search of the entries. It must
// therefore name each entry or be empty.
size_t CMPINamedValues::indexOf(std::string_view name) const
{
    if (!index_.empty()) {
        const uint32_t found = index_.find(name, nameAt());
        return found == NameIndex::kNone ? kNpos : found;
    }
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].first == name) {
            return i;
        }
    }
    return kNpos;
}

// The pointer leads into the entry vector, so adding a value later may move the entry and leave
// the pointer dangling.
const CMPIStoredValue* CMPINamedValues::find(std::string_view name) const
{
    const size_t index = indexOf(name);
    return index == kNpos ? nullptr : &entries_[index].second;
}

CMPIStoredValue* CMPINamedValues::find(std::string_view name)
{
    const size_t index = indexOf(name);
    return index == kNpos ? nullptr : &entries_[index].second;
}

CMPIData CMPINamedValues::get(const char* name, CMPIStatus* rc) const
{
    const CMPIStoredValue* stored = name == nullptr ? nullptr : find(name);
    if (stored == nullptr) {
        return notFound(rc);
    }
    setStatus(rc, CMPI_RC_OK);
    return stored->data();
}

// Beyond the end `name` keeps what it held before the call.
CMPIData CMPINamedValues::at(CMPICount index, std::string* name, CMPIStatus* rc) const
{
    if (index >= entries_.size()) {
        return notFound(rc);
    }
    if (name != nullptr) {
        *name = entries_[index].first;
    }
    setStatus(rc, CMPI_RC_OK);
    return entries_[index].second.data();
}

}  // namespace pelk
