// The entry of the command tree: walks the -t path of the thread's options and
// runs the command words there (in JSON mode the root directly).
#pragma once

namespace vantrel {

int executeTargetPath();

}  // namespace vantrel
