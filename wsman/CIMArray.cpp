// Shared handle of a native CIM array.
#include "wsman/CIMArray.h"

#include "wsman/PelkError.h"

namespace pelk {

CCIMArray wrapCMPIArray(CMPIArray* array)
{
    CCIMArray handle;
    // The false flag makes the destructor skip the release, however many copies exist.
    handle.shared_ = std::make_shared<CCIMArray::Shared>(array, false);
    return handle;
}

CCIMArray newCMPIArray(CMPIType type, CMPICount count)
{
    CMPIStatus rc;
    CMPIPtr<CMPIArray> array = CMNewArray(count, type, &rc);
    checkStatus(rc);
    CCIMArray handle;
    // The smart pointer keeps the array until Shared exists, so a failed allocation here still
    // releases it.
    handle.shared_ = std::make_shared<CCIMArray::Shared>(array.get(), true);
    array.release();
    return handle;
}

void releaseCMPIHandle(CCIMArray& handle) { handle.shared_.reset(); }

}  // namespace pelk
