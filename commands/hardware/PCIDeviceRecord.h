// The output record of one PCI device: its JSON members and its text block.
// "enumerate pcidevice" and the target's "show" both fill it. Every value is
// held as text; numbers keep their full unsigned width.
#pragma once

#include "cim/hardware/PCIDeviceInfo.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class PCIDevice_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    // The instance's own Name, not a constant.
    std::string name;
    std::string elementName;
    std::string enabledState;
    std::string requestedState;
    std::string transitioningToState;
    std::string systemName;
    std::string deviceId;
    std::string communicationStatus;
    std::string protocolSupported;
    std::string allocationState;
    std::string availability;
    std::string caption;
    std::string detailedStatus;
    std::string description;
    std::string errorDescription;
    std::string enabledDefault;
    std::string healthState;
    std::string instanceId;
    std::string locationIndicator;
    std::string operatingStatus;
    std::string otherEnabledState;
    std::string primaryStatus;
    std::string protocolDescription;
    std::string status;
    std::string statusInfo;
    std::string busNumber;
    std::string deviceNumber;
    std::string functionNumber;
    std::string subsystemId;
    std::string subsystemVendorId;
    std::string minimumGrantTime;
    std::string maximumLatency;
    std::string commandRegister;
    std::string deviceSelectTiming;
    std::string classCode;
    std::string cacheLineSize;
    std::string latencyTimer;
    std::string interruptPin;
    std::string expansionRomBaseAddress;
    std::string selfTestEnabled;
    std::string pciDeviceId;
    std::string vendorId;
    std::string revisionId;
    std::string creationClassName;
    std::string errorCleared;
    std::string generation;
    std::string installDate;
    std::string lastErrorCode;
    std::string maxNumberControlled;
    std::string maxQuiesceTime;
    std::string powerManagementSupported;
    std::string powerOnHours;
    std::string systemCreationClassName;
    std::string timeOfLastReset;
    std::string timeOfLastStateChange;
    std::string totalPowerOnHours;
    // Lists are empty when the instance has none: "N/A" in JSON.
    std::vector<std::string> availableRequestedStates;
    std::vector<std::string> capabilities;
    std::vector<std::string> capabilityDescriptions;
    std::vector<std::string> baseAddress;
    std::vector<std::string> additionalAvailability;
    std::vector<std::string> identifyingDescriptions;
    std::vector<std::string> operationalStatus;
    std::vector<std::string> otherIdentifyingInfo;
    std::vector<std::string> powerManagementCapabilities;
    std::vector<std::string> statusDescriptions;
    // The base addresses themselves, which the text block prints.
    std::vector<std::uint32_t> baseAddressValues;
};

PCIDevice_Dispatcher makePCIDeviceDispatcher(const pelk::PCIDeviceInfo& info, std::int32_t instanceNumber);

// "0x" and the 16-bit value in four lower-case hexadecimal digits.
std::string pciIdText(std::uint16_t value);

}  // namespace vantrel
