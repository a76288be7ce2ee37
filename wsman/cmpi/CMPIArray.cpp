// Native CIM array.
#include "wsman/cmpi/CMPIArray.h"

#include <new>

namespace pelk {

// The array has its full size from the start, with a null of the element type in each slot.
// setElementAt fills these slots, while appendElement adds behind them: size 2 and one append give
// 3 elements, the first two still null.
CMPIArray::CMPIArray(CMPICount size, CMPIType elementType)
    : elementType_(elementType), elements_(size, CMPIStoredValue(nullptr, elementType, CMPI_nullValue))
{
}

CMPICount CMPIArray::getSize(CMPIStatus* rc) const
{
    setStatus(rc, CMPI_RC_OK);
    return static_cast<CMPICount>(elements_.size());
}

CMPIType CMPIArray::getSimpleType(CMPIStatus* rc) const
{
    setStatus(rc, CMPI_RC_OK);
    return elementType_;
}

CMPIData CMPIArray::getElementAt(CMPICount index, CMPIStatus* rc) const
{
    if (index >= elements_.size()) {
        setStatus(rc, CMPI_RC_ERR_NO_SUCH_PROPERTY);
        return {};
    }
    setStatus(rc, CMPI_RC_OK);
    return elements_[index].data();
}

// A null element type accepts any type. Otherwise the types must be equal, except that chars may
// go into a string array; the reverse does not hold, so a string is refused by an array of chars.
bool CMPIArray::acceptsType(CMPIType type) const
{
    return elementType_ == CMPI_null || type == elementType_ || (type == CMPI_chars && elementType_ == CMPI_string);
}

CMPIStatus CMPIArray::setElementAt(CMPICount index, const CMPIValue* value, CMPIType type)
{
    if (index >= elements_.size()) {
        return {CMPI_RC_ERR_NO_SUCH_PROPERTY, std::nullopt};
    }
    if (!acceptsType(type)) {
        return {CMPI_RC_ERR_TYPE_MISMATCH, std::nullopt};
    }
    try {
        // The copy is built in full before the old element is touched, so running out of memory
        // while copying leaves the old value in place.
        elements_[index] = CMPIStoredValue(value, type, CMPI_goodValue);
    } catch (const std::bad_alloc&) {
        return {CMPI_RC_ERR_FAILED, std::nullopt};
    }
    return {};
}

CMPIStatus CMPIArray::appendElement(const CMPIValue* value, CMPIType type)
{
    if (!acceptsType(type)) {
        return {CMPI_RC_ERR_TYPE_MISMATCH, std::nullopt};
    }
    try {
        elements_.emplace_back(value, type, CMPI_goodValue);
    } catch (const std::bad_alloc&) {
        return {CMPI_RC_ERR_FAILED, std::nullopt};
    }
    return {};
}

CMPIStatus CMPIArray::adoptElement(const CMPIValue& value, CMPIType type)
{
    // Chars are borrowed text without a native object to take over, so they are copied instead.
    if (type == CMPI_chars) {
        return appendElement(&value, type);
    }
    // Ownership is taken before the type check. Each failure return below then destroys `stored`,
    // which releases the object; checking first would leak it on a mismatch.
    CMPIStoredValue stored = CMPIStoredValue::adopt(value, type, CMPI_goodValue);
    if (!acceptsType(type)) {
        return {CMPI_RC_ERR_TYPE_MISMATCH, std::nullopt};
    }
    try {
        elements_.push_back(std::move(stored));
    } catch (const std::bad_alloc&) {
        return {CMPI_RC_ERR_FAILED, std::nullopt};
    }
    return {};
}

void CMPIArray::reserve(CMPICount count)
{
    try {
        elements_.reserve(count);
    } catch (const std::bad_alloc&) {
        // Appending one by one still works, or reports the shortage.
    }
}

CMPIPtr<CMPIArray> CMPIArray::clone(CMPIStatus* rc) const { return allocateNative<CMPIArray>(rc, *this); }

CMPIPtr<CMPIArray> CMNewArray(CMPICount size, CMPIType elementType, CMPIStatus* rc)
{
    return allocateNative<CMPIArray>(rc, size, elementType);
}

}  // namespace pelk
