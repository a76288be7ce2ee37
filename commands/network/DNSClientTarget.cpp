// The dnsclient target.
#include "commands/network/DNSClientTarget.h"

namespace vantrel {

// Binds the DNS endpoint class, its collector and its record factory to the shared open and
// enumerate templates, returning their int results unchanged.
int openDNSClientTarget(const TargetStep& step)
{
    return openShowRecordTarget<CDNSClientJsonIo, pelk::CIM_DNSProtocolEndpoint>(step);
}

int enumerateDNSClients(TargetType type)
{
    return enumerateInstances<pelk::collectDNSProtocolEndpointInfo,
                              makeDNSClientDispatcher>(type);
}

}  // namespace vantrel
