// The "ipconfiguration" target: one IP network connection with its IP settings.
#pragma once

#include "cim/network/IPNetworkConnectionInfo.h"
#include "commands/TargetStep.h"
#include "commands/network/IPConfigurationRecord.h"
#include "commands/network/ShowRecordTarget.h"
#include "help/Help.h"

namespace vantrel {

// The setting data are asked for anew on every show.
inline pelk::IPNetworkConnectionInfo IPConfigurationInfoOf(const pelk::CIM_IPNetworkConnection& connection)
{
    return pelk::readIPNetworkConnectionInfo(connection);
}

using CIPConfigurationJsonIo =
    CShowRecordJsonIo<pelk::CIM_IPNetworkConnection, IPConfigurationInfoOf, makeIPConfigurationDispatcher,
                      printIPConfigurationHelp>;

// The root's open step of a ipconfiguration path word and its "enumerate ipconfiguration".
int openIPConfigurationTarget(const TargetStep& step);
int enumerateIPConfigurations(TargetType type);

}  // namespace vantrel
