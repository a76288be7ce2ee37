// Native CIM string.
#include "wsman/cmpi/CMPIString.h"

namespace pelk {

// Reads and copies a text that may be absent: the accessor then returns null with an OK status,
// and clones stay without text.
const char* CMPIString::getCharPtr(CMPIStatus* rc) const
{
    setStatus(rc, CMPI_RC_OK);
    return text_ ? text_->c_str() : nullptr;
}

CMPIPtr<CMPIString> CMPIString::clone(CMPIStatus* rc) const { return allocateNative<CMPIString>(rc, text_); }

CMPIPtr<CMPIString> CMNewString(const char* text, CMPIStatus* rc)
{
    return allocateNative<CMPIString>(rc, text);
}

}  // namespace pelk
