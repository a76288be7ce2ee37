// The output record of one SSH endpoint: "show" of the ssh target and
// "enumerate ssh" fill it.
#pragma once

#include "cim/network/ProtocolEndpointInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class SSH_Dispatcher : public TargetRecord {
public:
    // "SystemCreationClassName" and "CreationClassName" are written even when
    // empty; counts and lists always ("N/A" when absent).
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string elementName;
    std::string systemName;
    std::string instanceId;
    std::string caption;
    std::string description;
    std::string installDate;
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
    std::string timeOfLastStateChange;
    std::string transitioningToState;
    std::string nameFormat;
    std::string protocolType;
    std::string protocolIFType;
    std::string otherTypeDescription;
    std::string otherEnabledSSHVersion;
    std::string sshVersion;
    std::string otherSSHVersion;
    std::string keepAlive;
    std::string forwardX11;
    std::string compression;
    std::string broadcastResetSupported;
    std::string systemCreationClassName;
    std::string creationClassName;
    std::optional<std::uint64_t> generation;
    std::optional<std::uint64_t> idleTimeout;
    OptionalList operationalStatus;
    OptionalList statusDescriptions;
    OptionalList availableRequestedStates;
    OptionalList enabledSSHVersions;
    OptionalList enabledEncryptionAlgorithms;
    // The endpoint's OtherEnabledEncryptionAlgorithm strings.
    OptionalList otherEncryptionAlgorithm;
};

SSH_Dispatcher makeSSHDispatcher(const pelk::SSHProtocolEndpointInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
