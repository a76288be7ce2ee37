// The ipinterface target.
#include "commands/network/IPInterfaceTarget.h"

namespace vantrel {

// Binds the ipinterface word to the shared show and enumerate templates, with
// makeIPInterfaceDispatcher building the record on both paths.
int openIPInterfaceTarget(const TargetStep& step)
{
    return openShowRecordTarget<CIPInterfaceJsonIo, pelk::CIM_IPProtocolEndpoint>(step);
}

int enumerateIPInterfaces(TargetType type)
{
    return enumerateInstances<pelk::collectIPProtocolEndpointInfo,
                              makeIPInterfaceDispatcher>(type);
}

}  // namespace vantrel
