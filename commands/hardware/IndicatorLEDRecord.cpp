// The output record of one indicator LED.
#include "commands/hardware/IndicatorLEDRecord.h"

#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// Shared by the single-value rows and the lists, so both parts of the block are laid out to one
// width.
constexpr int kLEDLabelWidth = 46;

// Passes the presence of the list apart from its content, so a list that is there but empty still
// differs from an absent one. The fan record differs: there an empty list counts as none. The
// value_or fallback only avoids reading an absent optional.
void printLEDList(const char* label, const OptionalList& list, bool verbose)
{
    printListProperty(label, kLEDLabelWidth, list.has_value(), list.value_or(std::vector<std::string>{}), verbose);
}

}  // namespace

// The JSON keys and the text labels are the same words.
std::vector<LabelValue> IndicatorLED_Dispatcher::textRows() const
{
    // toJson uses the first word of each pair as the key and print uses it as the label, so
    // renaming one changes both outputs. The order here is the order of the text rows. A new
    // single-value member needs a pair here and an assignment in makeIndicatorLEDDispatcher;
    // neither toJson nor print has to change for it.
    return {{"Name", name},
            {"ElementName", elementName},
            {"DefaultActivationState", defaultActivationState},
            {"ActivationState", activationState},
            {"OtherIndicatedConditionDescription", otherIndicatedConditionDescription},
            {"ControlMode", controlMode},
            {"Color", color},
            {"OtherColorDescription", otherColorDescription},
            {"ControlPattern", controlPattern},
            {"Availability", availability},
            {"CommunicationStatus", communicationStatus},
            {"DetailedStatus", detailedStatus},
            {"EnabledDefault", enabledDefault},
            {"EnabledState", enabledState},
            {"ErrorDescription", errorDescription},
            {"HealthState", healthState},
            {"LocationIndicator", locationIndicator},
            {"OperatingStatus", operatingStatus},
            {"PrimaryStatus", primaryStatus},
            {"RequestedState", requestedState},
            {"Status", status},
            {"StatusInfo", statusInfo},
            {"TransitioningToState", transitioningToState}};
}

// Single values come from textRows, while each list is named here by hand. A new list therefore
// needs its own line here, and another in print if the text block is to show it.
void IndicatorLED_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    // The vector returned by textRows lives until the loop ends, so the pointer from key.c_str()
    // stays valid during each call.
    for (const auto& [key, text] : textRows()) {
        setTextMember(out, key.c_str(), text);
    }
    writeOptionalList(out, "SupportedActivationStates", supportedActivationStates);
    writeOptionalList(out, "IndicatedConditions", indicatedConditions);
    writeOptionalList(out, "OtherSupportedIndicatedConditionDescriptions",
                      otherSupportedIndicatedConditionDescriptions);
    writeOptionalList(out, "SupportedControlModes", supportedControlModes);
    writeOptionalList(out, "OtherSupportedColorDescriptions", otherSupportedColorDescriptions);
    writeOptionalList(out, "SupportedColors", supportedColors);
    writeOptionalList(out, "SupportedControlPatterns", supportedControlPatterns);
    // This list and the three after it go to JSON only; print has no rows for them.
    writeOptionalList(out, "IdentifyingDescriptions", identifyingDescriptions);
    writeOptionalList(out, "OperationalStatus", operationalStatus);
    writeOptionalList(out, "PowerManagementCapabilities", powerManagementCapabilities);
    writeOptionalList(out, "StatusDescriptions", statusDescriptions);
}

void IndicatorLED_Dispatcher::print(bool verbose) const
{
    std::cout << "\nIndicator LED Instance" << instanceNumber << "\n";
    // The single values come first, under the unspaced words they share with the JSON keys. The
    // lists below have labels of their own with spaces, so changing a list's JSON key leaves its
    // text label as it was, and the other way round.
    printProperties(textRows(), kLEDLabelWidth, verbose);
    printLEDList("Supported Activation States", supportedActivationStates, verbose);
    // This list describes the LED itself, although it is printed among the lists that come from
    // the capabilities.
    printLEDList("Indicated Conditions", indicatedConditions, verbose);
    printLEDList("Other Supported Indicated Condition Descriptions", otherSupportedIndicatedConditionDescriptions,
              verbose);
    printLEDList("Supported Control Modes", supportedControlModes, verbose);
    printLEDList("Supported Colors", supportedColors, verbose);
    printLEDList("Other Supported Color Descriptions", otherSupportedColorDescriptions, verbose);
    printLEDList("Supported Control Patterns", supportedControlPatterns, verbose);
}

// Turns each absent single value into "N/A" at this point, so textRows can hand out plain strings
// and neither output has to check for presence. An LED with no color text, for example, gets "N/A"
// in color, and both toJson and print receive that same string.
IndicatorLED_Dispatcher makeIndicatorLEDDispatcher(const pelk::IndicatorLEDInfo& info, std::int32_t instanceNumber)
{
    IndicatorLED_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/IndicatorLEDCollection/IndicatorLED",
                       "#IndicatorLED.v1_0_0.IndicatorLED");
    // Read from the LED, unlike the fan and memory records, where the name is a fixed word.
    record.name = valueOrNA(info.Name);
    record.elementName = valueOrNA(info.ElementName);
    record.defaultActivationState = valueOrNA(info.DefaultActivationStateText);
    record.activationState = valueOrNA(info.ActivationStateText);
    record.otherIndicatedConditionDescription = valueOrNA(info.OtherIndicatedConditionDescription);
    record.controlMode = valueOrNA(info.ControlModeText);
    record.color = valueOrNA(info.ColorText);
    record.otherColorDescription = valueOrNA(info.OtherColorDescription);
    // Read from the member without a Text suffix, as are Status and ErrorDescription, while
    // neighbours such as ColorText come from a worded member.
    record.controlPattern = valueOrNA(info.ControlPattern);
    record.availability = valueOrNA(info.AvailabilityText);
    record.communicationStatus = valueOrNA(info.CommunicationStatusText);
    record.detailedStatus = valueOrNA(info.DetailedStatusText);
    record.enabledDefault = valueOrNA(info.EnabledDefaultText);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.errorDescription = valueOrNA(info.ErrorDescription);
    record.healthState = valueOrNA(info.HealthStateText);
    record.locationIndicator = valueOrNA(info.LocationIndicatorText);
    record.operatingStatus = valueOrNA(info.OperatingStatusText);
    record.primaryStatus = valueOrNA(info.PrimaryStatusText);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.status = valueOrNA(info.Status);
    record.statusInfo = valueOrNA(info.StatusInfoText);
    record.transitioningToState = valueOrNA(info.TransitioningToStateText);
    // The lists are copied as optionals and not replaced by "N/A": whether a list is absent is
    // settled only at output, by writeOptionalList for JSON and by printLEDList for text.
    record.supportedActivationStates = info.SupportedActivationStatesTexts;
    record.otherSupportedIndicatedConditionDescriptions = info.OtherSupportedIndicatedConditionDescriptions;
    record.supportedControlModes = info.SupportedControlModesTexts;
    record.supportedColors = info.SupportedColorsTexts;
    record.otherSupportedColorDescriptions = info.OtherSupportedColorDescriptions;
    record.supportedControlPatterns = info.SupportedControlPatterns;
    // From here on the lists belong to the LED; the six above come from its capabilities.
    record.indicatedConditions = info.IndicatedConditionsTexts;
    record.identifyingDescriptions = info.IdentifyingDescriptions;
    record.operationalStatus = info.OperationalStatusTexts;
    record.powerManagementCapabilities = info.PowerManagementCapabilitiesTexts;
    record.statusDescriptions = info.StatusDescriptions;
    return record;
}

}  // namespace vantrel
