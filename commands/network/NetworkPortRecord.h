// The output record of one network port: its JSON members and its text
// block, with the Wi-Fi rows a wireless LAN port adds. "enumerate
// networkport" and the target's "show" both fill it; the Wi-Fi port record
// has the same members.
#pragma once

#include "cim/network/NetworkPortInfo.h"
#include "commands/TargetRecord.h"
#include "commands/TextOutput.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

class NetworkPort_Dispatcher : public TargetRecord {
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
    // The PermanentAddress.
    std::string macAddress;
    std::string enabledState;
    std::string requestedState;
    std::string portType;
    std::string ssid;
    std::string authenticationMethod;
    std::string encryptionMethod;
    // The BSSType text.
    std::string networkType;
    std::string frequencyBand;
    std::string signalStrength;
    std::optional<std::uint16_t> channelNumber;

    // The rows both records share from a port's record, "N/A" for what the
    // port lacks.
    template <class Info>
    void fillPortRows(const Info& info);
};

NetworkPort_Dispatcher makeNetworkPortDispatcher(const pelk::NetworkPortInfo& info, std::int32_t instanceNumber);

template <class Info>
void NetworkPort_Dispatcher::fillPortRows(const Info& info)
{
    name = valueOrNA(info.Name);
    elementName = valueOrNA(info.ElementName);
    deviceId = valueOrNA(info.DeviceID);
    speed = valueOrNA(info.SpeedText);
    maximumSpeed = valueOrNA(info.MaxSpeedText);
    requestedSpeed = valueOrNA(info.RequestedSpeedText);
    linkTechnology = valueOrNA(info.LinkTechnologyText);
    macAddress = valueOrNA(info.PermanentAddress);
    enabledState = valueOrNA(info.EnabledStateText);
    requestedState = valueOrNA(info.RequestedStateText);
    portType = valueOrNA(info.PortTypeText);
    ssid = valueOrNA(info.SSID);
    authenticationMethod = valueOrNA(info.AuthenticationMethodText);
    encryptionMethod = valueOrNA(info.EncryptionMethodText);
    networkType = valueOrNA(info.BSSTypeText);
    frequencyBand = valueOrNA(info.FrequencyText);
    signalStrength = valueOrNA(info.SignalStrengthText);
    channelNumber = info.Channel;
}

}  // namespace vantrel
