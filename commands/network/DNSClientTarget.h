// The "dnsclient" target: the DNS client of a network interface.
#pragma once

#include "cim/network/ProtocolEndpointInfo.h"
#include "commands/TargetStep.h"
#include "commands/network/DNSClientRecord.h"
#include "commands/network/ShowRecordTarget.h"
#include "help/Help.h"

namespace vantrel {

inline pelk::DNSProtocolEndpointInfo DNSClientInfoOf(const pelk::CIM_DNSProtocolEndpoint& endpoint)
{
    return pelk::makeDNSProtocolEndpointInfo(endpoint.snapshot());
}

using CDNSClientJsonIo =
    CShowRecordJsonIo<pelk::CIM_DNSProtocolEndpoint, DNSClientInfoOf, makeDNSClientDispatcher, printDNSClientHelp>;

// The root's open step of a dnsclient path word and its "enumerate dnsclient".
int openDNSClientTarget(const TargetStep& step);
int enumerateDNSClients(TargetType type);

}  // namespace vantrel
