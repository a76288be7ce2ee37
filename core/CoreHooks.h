// Entry points of later layers that the command-line core calls: the client
// libraries and the relay.
// Until a layer is linked in, its entry reports that the function is not
// supported (or does nothing where there is nothing to undo).
#pragma once

#include "core/CmdOption.h"

#include <string>
#include <vector>

namespace vantrel {

// Releases the client libraries' per-command process state.
void releaseClientLibraryState();
// Closes the cloud relay client when one is open.
void closeVESKObject();

}  // namespace vantrel
