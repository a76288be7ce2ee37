#include "core/CoreHooks.h"

namespace vantrel {

// Nothing to release until the WS-Management client is linked in.
void releaseClientLibraryState() {}

// No relay client exists until the relay layer is linked in.
void closeVESKObject() {}

}  // namespace vantrel
