// The computersystem rows of the root's tables: opening computersystem[n]
// and "enumerate computersystem".
#pragma once

#include "commands/TargetStep.h"

namespace vantrel {

// Enumerates the systems, builds CComputerSystemJsonIo around the selected
// one and walks on in it.
int openComputerSystemTarget(const TargetStep& step);

// Every system with its power data, as one collection document (JSON) or one
// "Computer System Instance n" block each (text); -1 with
// "ComputerSystem(s) not found" when there is none.
int enumerateComputerSystemCommand();

}  // namespace vantrel
