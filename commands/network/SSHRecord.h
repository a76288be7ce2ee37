// The output record of one SSH endpoint: "show" of the ssh target and
// "enumerate ssh" fill it.
#pragma once

#include "cim/network/ProtocolEndpointInfo.h"
#include "commands/TargetRecord.h"
#include "commands/network/EndpointRecordFields.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class SSH_Dispatcher : public TargetRecord, public EndpointRecordFields {
public:
    // "SystemCreationClassName" and "CreationClassName" are written even when
    // empty; counts and lists always ("N/A" when absent).
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string otherEnabledSSHVersion;
    std::string sshVersion;
    std::string otherSSHVersion;
    std::string keepAlive;
    std::string forwardX11;
    std::string compression;
    std::string systemCreationClassName;
    std::string creationClassName;
    OptionalList enabledSSHVersions;
    OptionalList enabledEncryptionAlgorithms;
    // The endpoint's OtherEnabledEncryptionAlgorithm strings.
    OptionalList otherEncryptionAlgorithm;
};

SSH_Dispatcher makeSSHDispatcher(const pelk::SSHProtocolEndpointInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
