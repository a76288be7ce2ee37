// Answers of the entries whose layers are not built in yet: the layer that
// implements one deletes its stand-in here.
#include "commands/EnumerateAll.h"

#include "core/OutputResult.h"

namespace vantrel {

int enumerateAllTargets() { return reportNotSupported(); }
int printEnumerateAll() { return reportNotSupported(); }

}  // namespace vantrel
