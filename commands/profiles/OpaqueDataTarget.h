// The "opaquemanagementdata" target: one opaque data element of the managed
// system, shown, read, written, imported, exported, locked, re-owned, shared
// or deleted. Every word but text-mode "read" and "lock" reports through
// reportResult in both outputs.
#pragma once

#include "cim/profiles/classes/CIM_OpaqueManagementData.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

#include <string>
#include <vector>

namespace vantrel {

class COpaqueManagementDataJsonIo : public CInstanceTargetJsonIo<pelk::CIM_OpaqueManagementData> {
public:
    using WithInstance::WithInstance;
    int executeThis() override;

    // The command words (word 0 the command); 0 or -1, reported.
    // read <offset> <length> [<locktoken>]: the JSON record of the bytes.
    int readData(const std::vector<std::string>& words);
    // write <offset> <data> [<locktoken>] [truncate]: "truncate" drops what
    // follows the written bytes; without it they stay.
    int writeData(const std::vector<std::string>& words);
    // importfromuri <offset> <length> <URI> [truncate]; exportfromuri <offset> <length> <URI>.
    int importFromURI(const std::vector<std::string>& words);
    int exportToURI(const std::vector<std::string>& words);
    // lock true|false [<locktoken>]: the JSON record of the token a lock returned;
    // an unlock passes the token of the lock it releases.
    int lock(const std::vector<std::string>& words);
    int deleteData();
    int reassignOwner(const std::vector<std::string>& words);
    // assignaccess <user> read|write...: the activities 5 (read) and 6 (write).
    int assignAccess(const std::vector<std::string>& words);

private:
    int show();
    int writeReadResult(const std::string& data);
};

// The root's open step of an opaquemanagementdata path word and its
// "enumerate opaquemanagementdata".
int openOpaqueManagementDataTarget(const TargetStep& step);
int enumerateOpaqueManagementData(TargetType type);

}  // namespace vantrel
