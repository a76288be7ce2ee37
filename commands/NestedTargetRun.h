// A command run inside another: a request of its own on one target path,
// walked by the command tree's entry. The entry sits above every target, so the
// command registration hands it in here; targets call runNestedTargetPath.
#pragma once

#include "core/CmdOption.h"

#include <string>
#include <vector>

namespace vantrel {

// Sets the entry that walks the thread's target path (the registration's
// executeTargetPath). Called once at start-up, before any command runs.
void setNestedTargetEntry(int (*entry)());

// Runs `words` on `targetPath` as a JSON command of its own, with `options`
// otherwise unchanged: re-initialises the thread's command context and gives
// the run's result (its failures reported as a JSON command's). Without an
// entry set, reports that and gives -1.
int runNestedTargetPath(CCmdOption options, const std::string& targetPath, const std::vector<std::string>& words);

}  // namespace vantrel
