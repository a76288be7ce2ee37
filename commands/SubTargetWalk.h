// The path step of a target that has sub-targets (computersystem[0]/user[1],
// processor[0]/fan[0]): the next path word is handed to the sub-target's open
// step, which finds the element below this target and walks on in it.
#pragma once

#include "commands/TargetStep.h"
#include "core/RootBaseJsonIo.h"
#include "core/TargetVocabulary.h"

#include <functional>

namespace vantrel {

// Opens one sub-target word; the step carries its selector, position and
// not-found message.
using SubTargetOpen = std::function<int(const TargetStep& step)>;

// Runs target.executeThis() when no path word is left. Otherwise reads the
// next word: a bad selector is reported (invalid instance number), a word
// for which `openOf` gives no open step is a path this target cannot walk
// (invalid target path); else the open step runs inside the reporting guard
// of a target step (a CIM error is the word's not-found message with the
// error as detail). std::runtime_error before the context is initialised.
int subTargetPathStep(CRootBaseJsonIo& target, const std::function<SubTargetOpen(TargetType)>& openOf);

// The open step of a sub-target whose command target is not built in: it
// finds nothing to open.
int subTargetNotBuiltIn(const TargetStep& step);

}  // namespace vantrel
