// The "dhcpclient" target: the DHCP client of a network interface.
#pragma once

#include "cim/network/ProtocolEndpointInfo.h"
#include "commands/TargetStep.h"
#include "commands/network/DHCPClientRecord.h"
#include "commands/network/ShowRecordTarget.h"
#include "help/Help.h"

namespace vantrel {

inline pelk::DHCPProtocolEndpointInfo DHCPClientInfoOf(const pelk::CIM_DHCPProtocolEndpoint& endpoint)
{
    return pelk::makeDHCPProtocolEndpointInfo(endpoint.snapshot());
}

using CDHCPClientJsonIo =
    CShowRecordJsonIo<pelk::CIM_DHCPProtocolEndpoint, DHCPClientInfoOf, makeDHCPClientDispatcher, printDHCPClientHelp>;

// The root's open step of a dhcpclient path word and its "enumerate dhcpclient".
int openDHCPClientTarget(const TargetStep& step);
int enumerateDHCPClients(TargetType type);

}  // namespace vantrel
