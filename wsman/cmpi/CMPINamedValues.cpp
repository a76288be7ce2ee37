// Ordered named values of native containers.
#include "wsman/cmpi/CMPINamedValues.h"

#include <new>

namespace pelk {

namespace {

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
        CMPIStoredValue stored(value, type, state);
        auto [position, added] = positions_.try_emplace(name, entries_.size());
        if (!added) {
            entries_[position->second].second = std::move(stored);
            return {};
        }
        try {
            entries_.emplace_back(name, std::move(stored));
        } catch (...) {
            positions_.erase(position);
            throw;
        }
    } catch (const std::bad_alloc&) {
        return {CMPI_RC_ERR_FAILED, std::nullopt};
    }
    return {};
}

const CMPIStoredValue* CMPINamedValues::find(const std::string& name) const
{
    auto found = positions_.find(name);
    return found == positions_.end() ? nullptr : &entries_[found->second].second;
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
