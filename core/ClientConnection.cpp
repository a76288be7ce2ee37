#include "core/CommandContext.h"

#include "wsman/IClient.h"

#include <stdexcept>

namespace vantrel {

// Until the WS-Management client is linked in, no command can reach a system.
std::unique_ptr<pelk::IClient> getClientConnection(CCmdOption& /*options*/) {
    throw std::runtime_error("Function not supported.");
}

}  // namespace vantrel
