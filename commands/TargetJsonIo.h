// Base of the command targets that have no sub-targets: their path step runs
// the target's own command words once every path word is consumed.
#pragma once

#include "core/RootBaseJsonIo.h"

namespace vantrel {

// The path step of a target without sub-targets. Runs target.executeThis()
// when no path word is left; otherwise reports the next word (invalid instance
// number, or a target path this target cannot descend into) and gives -1.
// std::runtime_error when the thread's context is not initialised.
int defaultPathStep(CRootBaseJsonIo& target);

class CTargetJsonIo : public CRootBaseJsonIo {
public:
    int execute() override { return defaultPathStep(*this); }
};

}  // namespace vantrel
