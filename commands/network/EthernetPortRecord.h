// The output record of one Ethernet port: its JSON members and its text
// block. "enumerate ethernetport" and the target's "show" both fill it.
#pragma once

#include "cim/network/EthernetPortInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

class EthernetPort_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string elementName;
    std::string deviceId;
    std::string speed;
    std::string maximumSpeed;
    std::string requestedSpeed;
    std::string linkTechnology;
    std::string portType;
    // The PermanentAddress.
    std::string macAddress;
    std::string enabledState;
    std::string requestedState;
    OptionalList networkAddresses;
    OptionalList capabilities;
    OptionalList enabledCapabilities;
};

EthernetPort_Dispatcher makeEthernetPortDispatcher(const pelk::EthernetPortInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
