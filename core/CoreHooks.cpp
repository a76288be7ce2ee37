#include "core/CoreHooks.h"

namespace vantrel {

// Nothing to prepare or release until the WS-Management client is linked in.
int loadCIMClassKeys(const std::string&) { return 0; }

void releaseClientLibraryState() {}

// No relay client exists until the relay layer is linked in.
void closeVESKObject() {}

}  // namespace vantrel
