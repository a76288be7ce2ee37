// The "ipinterface" target: one IP interface with its addresses.
#pragma once

#include "cim/network/ProtocolEndpointInfo.h"
#include "commands/TargetStep.h"
#include "commands/network/IPInterfaceRecord.h"
#include "commands/network/ShowRecordTarget.h"
#include "help/Help.h"

namespace vantrel {

inline pelk::IPProtocolEndpointInfo IPInterfaceInfoOf(const pelk::CIM_IPProtocolEndpoint& endpoint)
{
    return pelk::makeIPProtocolEndpointInfo(endpoint.snapshot());
}

using CIPInterfaceJsonIo =
    CShowRecordJsonIo<pelk::CIM_IPProtocolEndpoint, IPInterfaceInfoOf, makeIPInterfaceDispatcher, printIPInterfaceHelp>;

// The root's open step of a ipinterface path word and its "enumerate ipinterface".
int openIPInterfaceTarget(const TargetStep& step);
int enumerateIPInterfaces(TargetType type);

}  // namespace vantrel
