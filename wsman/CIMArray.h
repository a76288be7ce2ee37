// Shared handle of a native CIM array: owning handles release the array
// with their last copy, borrowed ones never.
#pragma once

#include "wsman/cmpi/CMPIArray.h"

#include <memory>

namespace pelk {

class CCIMArray {
public:
    // A handle of no array.
    CCIMArray() = default;

    CMPIArray* array() const { return shared_ ? shared_->array : nullptr; }
    bool owned() const { return shared_ && shared_->owned; }

private:
    friend CCIMArray wrapCMPIArray(CMPIArray* array);
    friend CCIMArray newCMPIArray(CMPIType type, CMPICount count);
    friend void releaseCMPIHandle(CCIMArray& handle);

    struct Shared {
        CMPIArray* array;
        bool owned;
        Shared(CMPIArray* a, bool o) : array(a), owned(o) {}
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;
        ~Shared()
        {
            if (owned) {
                CMPIReleaser()(array);
            }
        }
    };
    std::shared_ptr<Shared> shared_;
};

// Wraps an array that belongs to a value or list; it is never released here.
CCIMArray wrapCMPIArray(CMPIArray* array);
// A new owned array of `count` null elements of `type`; ECIMError when it
// cannot be made.
CCIMArray newCMPIArray(CMPIType type, CMPICount count);
// Drops this handle's reference; the last reference of an owning handle
// releases the array. The handle holds no array afterwards.
void releaseCMPIHandle(CCIMArray& handle);

}  // namespace pelk
