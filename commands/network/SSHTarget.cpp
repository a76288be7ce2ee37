// The ssh target.
#include "commands/network/SSHTarget.h"

namespace vantrel {

// Binds the ssh word to the shared show and enumerate templates, with makeSSHDispatcher building
// the record on both paths.
int openSSHTarget(const TargetStep& step)
{
    return openShowRecordTarget<CSSHJsonIo, pelk::CIM_SSHProtocolEndpoint>(step);
}

int enumerateSSHs(TargetType type)
{
    return enumerateInstances<pelk::collectSSHProtocolEndpointInfo,
                              makeSSHDispatcher>(type);
}

}  // namespace vantrel
