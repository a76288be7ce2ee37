// Native argument list.
#include "wsman/cmpi/CMPIArgs.h"

namespace pelk {

// Passes the good state, not the key state, for each argument. A repeated name replaces the value
// in its place, so the indexes getArgAt takes follow the order in which names were first added.
CMPIStatus CMPIArgs::addArg(const char* name, const CMPIValue* value, CMPIType type)
{
    return args_.set(name, value, type, CMPI_goodValue);
}

CMPIData CMPIArgs::getArg(const char* name, CMPIStatus* rc) const { return args_.get(name, rc); }

CMPIData CMPIArgs::getArgAt(CMPICount index, std::string* name, CMPIStatus* rc) const
{
    return args_.at(index, name, rc);
}

CMPICount CMPIArgs::getArgCount(CMPIStatus* rc) const
{
    setStatus(rc, CMPI_RC_OK);
    return args_.count();
}

CMPIPtr<CMPIArgs> CMPIArgs::clone(CMPIStatus* rc) const { return allocateNative<CMPIArgs>(rc, *this); }

CMPIPtr<CMPIArgs> CMNewArgs(CMPIStatus* rc) { return allocateNative<CMPIArgs>(rc); }

}  // namespace pelk
