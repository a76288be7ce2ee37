// Native enumeration over an array.
#include "wsman/cmpi/CMPIEnumeration.h"

namespace pelk {

CMPIEnumeration::CMPIEnumeration(CMPIPtr<CMPIArray> items) : items_(std::move(items)) {}

// The copy gets an array of its own, so neither enumeration depends on the other's lifetime. The
// cursor is copied too: a clone taken after two items goes on with the third.
CMPIEnumeration::CMPIEnumeration(const CMPIEnumeration& other) : CMPIObject(other), next_(other.next_)
{
    if (other.items_) {
        items_ = requireNative(other.items_->clone());
    }
}

bool CMPIEnumeration::hasNext(CMPIStatus* rc) const
{
    setStatus(rc, CMPI_RC_OK);
    return items_ && next_ < items_->getSize();
}

CMPIData CMPIEnumeration::getNext(CMPIStatus* rc)
{
    // Covers both a null array and the end of the items. The cursor stays put here, so further
    // calls at the end give the same status.
    if (!hasNext()) {
        setStatus(rc, CMPI_RC_ERR_NOT_FOUND);
        return {};
    }
    return items_->getElementAt(next_++, rc);
}

const CMPIArray* CMPIEnumeration::toArray(CMPIStatus* rc) const
{
    setStatus(rc, CMPI_RC_OK);
    return items_.get();
}

CMPIPtr<CMPIEnumeration> CMPIEnumeration::clone(CMPIStatus* rc) const
{
    return allocateNative<CMPIEnumeration>(rc, *this);
}

CMPIPtr<CMPIEnumeration> CMNewEnumeration(CMPIPtr<CMPIArray> items, CMPIStatus* rc)
{
    return allocateNative<CMPIEnumeration>(rc, std::move(items));
}

}  // namespace pelk
