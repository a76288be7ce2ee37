// The text-mode flows of "read" and "lock" on an opaque data element: they
// print to standard output and standard error themselves. The read bytes go
// out as they are; a lock token is printed in hexadecimal, the form the
// lock-token words take back.
#pragma once

#include "cim/profiles/classes/CIM_OpaqueManagementData.h"
#include "commands/InstanceTarget.h"

#include <exception>
#include <string>
#include <vector>

namespace vantrel {

class COpaqueManagementDataExec : public CInstanceExec<pelk::CIM_OpaqueManagementData> {
public:
    using WithInstance::WithInstance;
    // Runs "read" or "lock" for the thread's command words; 0 or -1.
    int execute();
    int readData(const std::vector<std::string>& words);
    int lock(const std::vector<std::string>& words);

private:
    void printFailure(const char* message, const std::exception& error) const;
};

}  // namespace vantrel
