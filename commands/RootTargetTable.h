// The open steps of the target words, one row per target that is built in.
#pragma once

#include "commands/TargetStep.h"
#include "core/TargetVocabulary.h"

#include <map>

namespace vantrel {

// Target type -> open step. Built once on first use (thread-safe static
// initialisation), read-only afterwards. A target word without a row is
// answered as a target path the root cannot open.
const std::map<TargetType, TargetHandler>& rootTargetHandlers();

}  // namespace vantrel
