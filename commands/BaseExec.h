// Base of the interactive text-mode executors: the verbose level and the
// JSON-or-text choice of the command that builds them.
#pragma once

#include "core/CmdOption.h"

#include <cstdint>

namespace vantrel {

// True when the options ask for JSON output (JSON mode or agent mode).
bool isJsonOutput(const CCmdOption& options);

class CBaseExec {
public:
    // Takes the settings of the calling thread's command; before the context
    // is initialised: verbose level 0 and text output. An initialised context
    // without options raises its std::runtime_error.
    CBaseExec();
    virtual ~CBaseExec() = default;

protected:
    std::uint8_t verboseLevel_ = 0;
    bool jsonOutput_ = false;
};

}  // namespace vantrel
