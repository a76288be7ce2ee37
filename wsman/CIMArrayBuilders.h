// Native arrays built from lists of strings, object paths, instances and
// numbers, for property writes and method arguments. Each element holds its
// own copy.
#pragma once

#include "wsman/CIMArray.h"
#include "wsman/CIMInstance.h"
#include "wsman/CIMObjectPath.h"
#include "wsman/CIMString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pelk {

// A string array (type 0x1600) with one element per string, in order.
// A failing native call raises ECIMError.
CCIMArray makeCIMStringArray(const std::vector<CCIMString>& strings);
CCIMArray makeStringArray(const std::vector<std::string>& texts);
// A reference array (type 0x1100) with one element per path, in order.
CCIMArray makeReferenceArray(const std::vector<CCIMObjectPath>& paths);
// An embedded-instance array (type 0x1000) with a copy of each native
// instance, in order; an empty instance handle raises ECIMError.
CCIMArray makeInstanceArray(const std::vector<CCIMInstance>& instances);
// Number arrays (uint16, type 0x90; uint8, type 0x80), one element per
// value, in order.
CCIMArray makeUint16CIMArray(const std::vector<std::uint16_t>& values);
CCIMArray makeUint8Array(const std::vector<std::uint8_t>& bytes);

}  // namespace pelk
