// The "telnet" target: one Telnet endpoint of the management controller.
#pragma once

#include "cim/network/ProtocolEndpointInfo.h"
#include "commands/TargetStep.h"
#include "commands/network/TelnetRecord.h"
#include "commands/network/ShowRecordTarget.h"
#include "help/Help.h"

namespace vantrel {

inline pelk::TelnetProtocolEndpointInfo TelnetInfoOf(const pelk::CIM_TelnetProtocolEndpoint& endpoint)
{
    return pelk::makeTelnetProtocolEndpointInfo(endpoint.snapshot());
}

using CTelnetJsonIo =
    CShowRecordJsonIo<pelk::CIM_TelnetProtocolEndpoint, TelnetInfoOf, makeTelnetDispatcher, printTelnetHelp>;

// The root's open step of a telnet path word and its "enumerate telnet".
int openTelnetTarget(const TargetStep& step);
int enumerateTelnets(TargetType type);

}  // namespace vantrel
