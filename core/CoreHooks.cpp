#include "core/CoreHooks.h"

#include <stdexcept>

namespace vantrel {

// Nothing to release until the WS-Management client is linked in.
void releaseClientLibraryState() {}

}  // namespace vantrel
