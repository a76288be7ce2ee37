// Native enumeration: a cursor over the items of an array it owns, the
// shape in which every enumeration result reaches the client.
#pragma once

#include "wsman/cmpi/CMPIArray.h"
#include "wsman/cmpi/CMPIObject.h"

namespace pelk {

class CMPIEnumeration final : public CMPIObject {
public:
    // Owns `items`; a null array enumerates nothing.
    explicit CMPIEnumeration(CMPIPtr<CMPIArray> items);
    CMPIEnumeration(const CMPIEnumeration& other);

    bool hasNext(CMPIStatus* rc = nullptr) const;
    // The next item, borrowed from the enumeration (clone it to keep it
    // longer); status 6 when there is none.
    CMPIData getNext(CMPIStatus* rc = nullptr);
    // Every item, borrowed from the enumeration.
    const CMPIArray* toArray(CMPIStatus* rc = nullptr) const;
    CMPIPtr<CMPIEnumeration> clone(CMPIStatus* rc = nullptr) const;

private:
    CMPIPtr<CMPIArray> items_;
    CMPICount next_ = 0;
};

// Takes over `items`; on failure the array is released with the call.
CMPIPtr<CMPIEnumeration> CMNewEnumeration(CMPIPtr<CMPIArray> items, CMPIStatus* rc = nullptr);

}  // namespace pelk
