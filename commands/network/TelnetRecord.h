// The output record of one Telnet endpoint: "show" of the telnet target and
// "enumerate telnet" fill it.
#pragma once

#include "cim/network/ProtocolEndpointInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class Telnet_Dispatcher : public TargetRecord {
public:
    // Counts and lists always ("N/A" when absent).
    void toJson(Json::Value& out) const override;
    // The CIM property names as labels; the Name, the counts and the lists
    // are shown in JSON only.
    void print(bool verbose) const override;

    std::string name;
    std::string elementName;
    std::string systemName;
    std::string instanceId;
    std::string caption;
    std::string description;
    std::string status;
    std::string healthState;
    std::string communicationStatus;
    std::string detailedStatus;
    std::string operatingStatus;
    std::string primaryStatus;
    std::string enabledState;
    std::string otherEnabledState;
    std::string requestedState;
    std::string enabledDefault;
    std::string transitioningToState;
    std::string nameFormat;
    std::string protocolType;
    std::string protocolIFType;
    std::string otherTypeDescription;
    std::string terminalMode;
    std::string otherTerminalMode;
    std::string otherCharacterDisplayMode;
    std::string escapeCharacter;
    std::string installDate;
    std::string timeOfLastStateChange;
    std::string broadcastResetSupported;
    std::optional<std::uint64_t> generation;
    std::optional<std::uint64_t> idleTimeout;
    OptionalList operationalStatus;
    OptionalList statusDescriptions;
    OptionalList availableRequestedStates;
    OptionalList enabledTerminalModes;
    OptionalList otherEnabledTerminalMode;
    OptionalList enabledCharacterDisplayModes;
};

Telnet_Dispatcher makeTelnetDispatcher(const pelk::TelnetProtocolEndpointInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
