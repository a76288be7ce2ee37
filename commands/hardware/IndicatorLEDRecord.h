// The output record of one indicator LED with the lists its capabilities
// support: its JSON members and its text block. "enumerate indicatorled" and
// the indicatorled target's "show" both fill it.
#pragma once

#include "cim/hardware/IndicatorLEDInfo.h"
#include "commands/TargetRecord.h"
#include "commands/TextOutput.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

class IndicatorLED_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    std::string name;
    std::string elementName;
    std::string defaultActivationState;
    std::string activationState;
    std::string otherIndicatedConditionDescription;
    std::string controlMode;
    std::string color;
    std::string otherColorDescription;
    std::string controlPattern;
    std::string availability;
    std::string communicationStatus;
    std::string detailedStatus;
    std::string enabledDefault;
    std::string enabledState;
    std::string errorDescription;
    std::string healthState;
    std::string locationIndicator;
    std::string operatingStatus;
    std::string primaryStatus;
    std::string requestedState;
    std::string status;
    std::string statusInfo;
    std::string transitioningToState;
    // From the capabilities.
    OptionalList supportedActivationStates;
    OptionalList otherSupportedIndicatedConditionDescriptions;
    OptionalList supportedControlModes;
    OptionalList supportedColors;
    OptionalList otherSupportedColorDescriptions;
    OptionalList supportedControlPatterns;
    // From the LED.
    OptionalList indicatedConditions;
    OptionalList identifyingDescriptions;
    OptionalList operationalStatus;
    OptionalList powerManagementCapabilities;
    OptionalList statusDescriptions;

private:
    std::vector<LabelValue> textRows() const;
};

IndicatorLED_Dispatcher makeIndicatorLEDDispatcher(const pelk::IndicatorLEDInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
