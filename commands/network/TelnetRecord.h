// The output record of one Telnet endpoint: "show" of the telnet target and
// "enumerate telnet" fill it.
#pragma once

#include "cim/network/ProtocolEndpointInfo.h"
#include "commands/TargetRecord.h"
#include "commands/network/EndpointRecordFields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class Telnet_Dispatcher : public TargetRecord, public EndpointRecordFields {
public:
    // Counts and lists always ("N/A" when absent).
    void toJson(Json::Value& out) const override;
    // The CIM property names as labels; the Name, the counts and the lists
    // are shown in JSON only.
    void print(bool verbose) const override;

    std::string terminalMode;
    std::string otherTerminalMode;
    std::string otherCharacterDisplayMode;
    std::string escapeCharacter;
    OptionalList enabledTerminalModes;
    OptionalList otherEnabledTerminalMode;
    OptionalList enabledCharacterDisplayModes;
};

Telnet_Dispatcher makeTelnetDispatcher(const pelk::TelnetProtocolEndpointInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
