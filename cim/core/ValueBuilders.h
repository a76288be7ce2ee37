// CIM values for method arguments and embedded instances that the account and
// role operations send.
#pragma once

#include "wsman/CIMData.h"
#include "wsman/CIMInstance.h"

#include <string>
#include <vector>

namespace pelk {

// An array of strings, one element per text in order (empty: an empty array).
CCIMData stringVectorData(const std::vector<std::string>& texts);
// An embedded instance: a clone of the native instance. ECIMError when it cannot be cloned.
CCIMData instanceData(const CCIMInstance& instance);
// An array of embedded instances, a clone of each in order (empty: an empty array).
CCIMData instanceArrayData(const std::vector<CCIMInstance>& instances);
CCIMData boolData(bool value);

}  // namespace pelk
