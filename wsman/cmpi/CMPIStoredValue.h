// A value kept inside a native container (path key, property, argument,
// array element): the container owns a private copy and releases it.
#pragma once

#include "wsman/cmpi/CMPITypes.h"

namespace pelk {

class CMPIStoredValue {
public:
    CMPIStoredValue() = default;
    // Takes a private copy of `value`: native objects are cloned and a chars
    // text becomes a native string. A null `value` stores a null of `type`.
    // Throws std::bad_alloc when a copy cannot be made.
    CMPIStoredValue(const CMPIValue* value, CMPIType type, CMPIValueState state);
    CMPIStoredValue(const CMPIStoredValue& other);
    // Takes over the native object of `value` instead of copying it: a reader
    // that has just made the object hands it over whole. A null object
    // stores a null of `type`. Not for chars, which are only borrowed.
    static CMPIStoredValue adopt(const CMPIValue& value, CMPIType type, CMPIValueState state) noexcept;
    CMPIStoredValue(CMPIStoredValue&& other) noexcept;
    CMPIStoredValue& operator=(CMPIStoredValue other) noexcept;
    ~CMPIStoredValue();

    // A view of the value; its native object stays owned by this slot.
    CMPIData data() const;
    CMPIType type() const { return type_; }
    CMPIValueState state() const { return state_; }
    void setState(CMPIValueState state) { state_ = state; }
    // True for a string (not null) whose text is `text`.
    bool holdsText(const char* text) const;

private:
    CMPIType type_ = CMPI_null;
    CMPIValueState state_ = CMPI_nullValue;
    CMPIValue value_;
};

}  // namespace pelk
