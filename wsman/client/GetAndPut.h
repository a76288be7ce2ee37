// Writes request properties over an instance: a Get of the instance, then a
// Put of the Get reply's instance with the properties written into it.
#pragma once

#include "wsman/client/ClientOperations.h"
#include "wsman/soap/RequestOptions.h"

#include <string>

namespace pelk {

// Status 0 when the Put succeeded; otherwise the status of the failed Get or
// Put (300 without reply, the fault's status else).
CMPIStatus getAndPut(NativeClient& client, const std::string& resourceUri, const RequestOptions& options);

}  // namespace pelk
