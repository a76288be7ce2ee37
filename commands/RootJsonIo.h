// The root of the command tree: opens the connection, turns the next path
// word into a target and walks on in it, or, with no path word left, runs the
// root's own command ("enumerate <target word>").
#pragma once

#include "core/RootBaseJsonIo.h"

namespace vantrel {

class CRootJsonIo : public CRootBaseJsonIo {
public:
    // Opens the thread's connection when it has none (its failure leaves as an
    // exception), then consumes the path word at the context's target index.
    // 0 on success, else the failing step's result (reported by that step).
    int execute() override;
    // "enumerate <word>" through the target table; anything else is reported.
    int executeThis() override;
};

}  // namespace vantrel
