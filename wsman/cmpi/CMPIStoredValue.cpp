// Private copies of values inside native containers.
#include "wsman/cmpi/CMPIStoredValue.h"

#include "wsman/cmpi/CMPIString.h"
#include "wsman/cmpi/CMPIValueOps.h"

#include <cstring>
#include <new>
#include <utility>

namespace pelk {

namespace {

// Keeps one typed value together with the native object behind it, if the type has one. A slot
// gets its object by cloning it or, through adopt, by taking it over; moves and swaps pass it on,
// and the destructor releases it. Type and value must travel together, because the type code
// decides how the object is cloned and released.
bool isNullObject(CMPIType type, const CMPIValue& value)
{
    return (holdsNativeObject(type) || type == CMPI_chars) && value.dataPtr == nullptr;
}

}  // namespace

// A chars text is stored under the string type because the slot then holds a native string; under
// the chars code the destructor would find no object to release.
CMPIStoredValue::CMPIStoredValue(const CMPIValue* value, CMPIType type, CMPIValueState state)
    : type_(type == CMPI_chars ? CMPI_string : type), state_(state)
{
    if (value == nullptr || isNullObject(type, *value)) {
        state_ |= CMPI_nullValue;
        return;
    }
    if (type == CMPI_chars) {
        value_.string = requireNative(CMNewString(value->chars, nullptr)).release();
        return;
    }
    CMPIStatus rc;
    value_ = cloneNativeValue(type, *value, &rc);
    // A failed clone shows only in the status; throwing keeps a null pointer from being stored as
    // a good value.
    if (rc.rc != CMPI_RC_OK) {
        throw std::bad_alloc();
    }
}

CMPIStoredValue CMPIStoredValue::adopt(const CMPIValue& value, CMPIType type, CMPIValueState state) noexcept
{
    CMPIStoredValue stored;
    stored.type_ = type;
    stored.state_ = isNullObject(type, value) ? (state | CMPI_nullValue) : state;
    stored.value_ = value;
    return stored;
}

CMPIStoredValue::CMPIStoredValue(const CMPIStoredValue& other) : type_(other.type_), state_(other.state_)
{
    CMPIStatus rc;
    value_ = cloneNativeValue(type_, other.value_, &rc);
    if (rc.rc != CMPI_RC_OK) {
        throw std::bad_alloc();
    }
}

CMPIStoredValue::CMPIStoredValue(CMPIStoredValue&& other) noexcept
    : type_(other.type_), state_(other.state_), value_(other.value_)
{
    // Emptying the source leaves its destructor nothing to release, so the object is not released
    // twice.
    other.value_ = CMPIValue{};
    other.state_ = CMPI_nullValue;
}

// The argument is copied or moved before the body runs, so a failed copy leaves this slot
// unchanged. The old object leaves with the argument.
CMPIStoredValue& CMPIStoredValue::operator=(CMPIStoredValue other) noexcept
{
    std::swap(type_, other.type_);
    std::swap(state_, other.state_);
    std::swap(value_, other.value_);
    return *this;
}

CMPIStoredValue::~CMPIStoredValue()
{
    // Values moved from (most of those a reader passes along) and nulls hold
    // no object.
    if (value_.dataPtr != nullptr) {
        // A non-zero number gets here too; its type names no native object, so the call leaves it
        // alone.
        releaseNativeValue(type_, value_);
    }
}

bool CMPIStoredValue::holdsText(const char* text) const
{
    if (type_ != CMPI_string || (state_ & CMPI_nullValue) != 0 || value_.string == nullptr) {
        return false;
    }
    const char* held = value_.string->getCharPtr();
    return held != nullptr && std::strcmp(held, text) == 0;
}

CMPIData CMPIStoredValue::data() const
{
    CMPIData data;
    data.type = type_;
    data.state = state_;
    data.value = value_;
    return data;
}

}  // namespace pelk
