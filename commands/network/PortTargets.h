// The "networkport", "ethernetport" and "wifiport" targets: one port of the
// managed system, shown with its record; "show" is their only command word.
#pragma once

#include "cim/network/classes/CIM_EthernetPort.h"
#include "cim/network/classes/CIM_NetworkPort.h"
#include "cim/network/classes/CIM_WiFiPort.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

namespace vantrel {

class CNetworkPortJsonIo : public CInstanceTargetJsonIo<pelk::CIM_NetworkPort> {
public:
    using WithInstance::WithInstance;
    int executeThis() override;
};

class CEthernetPortJsonIo : public CInstanceTargetJsonIo<pelk::CIM_EthernetPort> {
public:
    using WithInstance::WithInstance;
    int executeThis() override;
};

class CWiFiPortJsonIo : public CInstanceTargetJsonIo<pelk::CIM_WiFiPort> {
public:
    using WithInstance::WithInstance;
    int executeThis() override;
};

// The root's open steps of the three path words and their "enumerate" words.
int openNetworkPortTarget(const TargetStep& step);
int openEthernetPortTarget(const TargetStep& step);
int openWiFiPortTarget(const TargetStep& step);
int enumerateNetworkPorts(TargetType type);
int enumerateEthernetPorts(TargetType type);
int enumerateWiFiPorts(TargetType type);

}  // namespace vantrel
