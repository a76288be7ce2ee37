// Native CIM array: elements of one element type (or of any type when the
// element type is null), each with its own value state.
#pragma once

#include "wsman/cmpi/CMPIObject.h"
#include "wsman/cmpi/CMPIStoredValue.h"

#include <vector>

namespace pelk {

class CMPIArray final : public CMPIObject {
public:
    // `size` null elements of `elementType`.
    CMPIArray(CMPICount size, CMPIType elementType);
    CMPIArray(const CMPIArray& other) = default;

    CMPICount getSize(CMPIStatus* rc = nullptr) const;
    CMPIType getSimpleType(CMPIStatus* rc = nullptr) const;
    // The element, borrowed from the array; status 12 beyond the end.
    CMPIData getElementAt(CMPICount index, CMPIStatus* rc = nullptr) const;
    // Stores a copy of the value. A type other than the element type gives
    // status 13 (chars may go into a string array); an index beyond the end 12.
    CMPIStatus setElementAt(CMPICount index, const CMPIValue* value, CMPIType type);
    // Grows the array by one element holding a copy of the value.
    CMPIStatus appendElement(const CMPIValue* value, CMPIType type);
    // As appendElement, taking over the value's native object (made for this
    // array alone) instead of copying it; on failure it is released.
    CMPIStatus adoptElement(const CMPIValue& value, CMPIType type);
    // Makes room for `count` elements in all, so that appending them moves
    // nothing. A hint: when memory is short it does nothing.
    void reserve(CMPICount count);
    CMPIPtr<CMPIArray> clone(CMPIStatus* rc = nullptr) const;

private:
    bool acceptsType(CMPIType type) const;

    CMPIType elementType_;
    std::vector<CMPIStoredValue> elements_;
};

CMPIPtr<CMPIArray> CMNewArray(CMPICount size, CMPIType elementType, CMPIStatus* rc = nullptr);

}  // namespace pelk
