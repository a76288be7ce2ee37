// The computersystem row of the target table: opening computersystem[n]
// and "enumerate computersystem".
#pragma once

#include "commands/TargetStep.h"
#include "core/TargetVocabulary.h"

namespace vantrel {

// Enumerates the systems, builds CComputerSystemJsonIo around the selected
// one and walks on in it.
int openComputerSystemTarget(const TargetStep& step);

// Every system with its power data, as one collection document (JSON) or one
// "Computer System Instance n" block each (text); -1 with
// "ComputerSystem(s) not found" when there is none.
int enumerateComputerSystemCommand(TargetType type);

}  // namespace vantrel
