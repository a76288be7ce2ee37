// Native argument list of a method call: named values in the order added.
#pragma once

#include "wsman/cmpi/CMPINamedValues.h"
#include "wsman/cmpi/CMPIObject.h"

#include <string>

namespace pelk {

class CMPIArgs final : public CMPIObject {
public:
    CMPIArgs() = default;
    CMPIArgs(const CMPIArgs& other) = default;

    // Adds a copy of the value, or replaces the argument of that name.
    CMPIStatus addArg(const char* name, const CMPIValue* value, CMPIType type);
    // Values are borrowed from the list; a missing argument is status 12.
    CMPIData getArg(const char* name, CMPIStatus* rc = nullptr) const;
    CMPIData getArgAt(CMPICount index, std::string* name, CMPIStatus* rc = nullptr) const;
    CMPICount getArgCount(CMPIStatus* rc = nullptr) const;
    CMPIPtr<CMPIArgs> clone(CMPIStatus* rc = nullptr) const;

private:
    CMPINamedValues args_;
};

CMPIPtr<CMPIArgs> CMNewArgs(CMPIStatus* rc = nullptr);

}  // namespace pelk
