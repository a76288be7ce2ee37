// The ipconfiguration target.
#include "commands/network/IPConfigurationTarget.h"

namespace vantrel {

// Binds the ipconfiguration word to the shared show and enumerate templates; both paths build
// their output with makeIPConfigurationDispatcher, so a change there alters both.
int openIPConfigurationTarget(const TargetStep& step)
{
    return openShowRecordTarget<CIPConfigurationJsonIo, pelk::CIM_IPNetworkConnection>(step);
}

int enumerateIPConfigurations(TargetType type)
{
    return enumerateInstances<pelk::collectIPNetworkConnectionInfo,
                              makeIPConfigurationDispatcher>(type);
}

}  // namespace vantrel
