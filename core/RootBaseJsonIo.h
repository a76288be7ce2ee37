// Base of every command-target object: the output settings of the running command
// and the two steps of the command tree (walk the path, run the command words).
#pragma once

#include <cstdint>

namespace vantrel {

class CRootBaseJsonIo {
public:
    // Takes the verbose level and the JSON-output choice of the thread's command;
    // without an initialised context both stay 0 and nothing fails.
    CRootBaseJsonIo();
    virtual ~CRootBaseJsonIo() = default;

    // Consumes the next target-path word; 0 on success, -1 on failure.
    virtual int execute() = 0;
    // Runs this target's command words; 0 on success, -1 on failure.
    virtual int executeThis() = 0;

protected:
    std::uint8_t verboseLevel_ = 0;
    bool jsonOutput_ = false;
};

}  // namespace vantrel
