// The "ssh" target: one SSH endpoint of the management controller.
#pragma once

#include "cim/network/ProtocolEndpointInfo.h"
#include "commands/TargetStep.h"
#include "commands/network/SSHRecord.h"
#include "commands/network/ShowRecordTarget.h"
#include "help/Help.h"

namespace vantrel {

inline pelk::SSHProtocolEndpointInfo SSHInfoOf(const pelk::CIM_SSHProtocolEndpoint& endpoint)
{
    return pelk::makeSSHProtocolEndpointInfo(endpoint.snapshot());
}

using CSSHJsonIo =
    CShowRecordJsonIo<pelk::CIM_SSHProtocolEndpoint, SSHInfoOf, makeSSHDispatcher, printSSHHelp>;

// The root's open step of a ssh path word and its "enumerate ssh".
int openSSHTarget(const TargetStep& step);
int enumerateSSHs(TargetType type);

}  // namespace vantrel
