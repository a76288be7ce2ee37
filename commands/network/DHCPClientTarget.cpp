// The dhcpclient target.
#include "commands/network/DHCPClientTarget.h"

namespace vantrel {

// Binds the DHCP endpoint class, its collector and its record factory to the shared open and
// enumerate templates, returning their int results unchanged.
int openDHCPClientTarget(const TargetStep& step)
{
    return openShowRecordTarget<CDHCPClientJsonIo, pelk::CIM_DHCPProtocolEndpoint>(step);
}

int enumerateDHCPClients(TargetType type)
{
    return enumerateInstances<pelk::collectDHCPProtocolEndpointInfo,
                              makeDHCPClientDispatcher>(type);
}

}  // namespace vantrel
