/*
 * Zeroes clientKey before its vector frees the memory.
 */
#include "redirection/SSHConf.h"

#include "platform/SecureMemory.h"

namespace vantrel {

SSHConf::~SSHConf()
{
    // An empty vector's data() may be null.
    if (!clientKey.empty()) {
        platform::secureZero(clientKey.data(), clientKey.size());
    }
}

}  // namespace vantrel
