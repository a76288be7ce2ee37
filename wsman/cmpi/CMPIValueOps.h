// Copying and releasing the native object a CIM value may hold.
#pragma once

#include "wsman/cmpi/CMPITypes.h"

namespace pelk {

// True when a value of `type` holds a native object that someone owns:
// arrays, instances, paths, argument lists, enumerations, strings, date-times.
bool holdsNativeObject(CMPIType type);

// The value with its native object cloned; values without one are copied as
// they are. A failed clone gives a null object and its status in `rc`.
CMPIValue cloneNativeValue(CMPIType type, const CMPIValue& value, CMPIStatus* rc);

// Releases the native object the value holds, if any, and zeroes the value.
void releaseNativeValue(CMPIType type, CMPIValue& value);

}  // namespace pelk
