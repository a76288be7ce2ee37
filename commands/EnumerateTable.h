// The handlers of "enumerate <target word>", one row per target that is built in.
#pragma once

#include "core/TargetVocabulary.h"

#include <map>

namespace vantrel {

// Lists every instance of one target type from the thread's command; 0 when
// the records were written, -1 otherwise.
using EnumerateHandler = int (*)();

// Target type -> handler. Built once on first use, read-only afterwards. A
// target word without a row is answered as a request the root cannot enumerate.
const std::map<TargetType, EnumerateHandler>& enumerateTargetHandlers();

}  // namespace vantrel
