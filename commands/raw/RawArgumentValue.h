// The CIM value a raw invoke argument is sent as: a reference for a value an
// argument file wrapped as an endpoint reference, a string for every other.
#pragma once

#include "commands/raw/RawArguments.h"
#include "wsman/CIMData.h"

namespace vantrel {

// pelk::ECIMError (through checkStatus) when the wrapped reference cannot be
// taken as a path.
pelk::CCIMData rawArgumentValue(const InvokeArgument& argument);

}  // namespace vantrel
