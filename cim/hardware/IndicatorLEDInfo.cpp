// Indicator LED records.
#include "cim/hardware/IndicatorLEDInfo.h"

#include "cim/core/SecondaryRead.h"
#include "cim/hardware/IndicatorLEDValueMaps.h"

#include <exception>
#include <stdexcept>

namespace pelk {

namespace {

// The capability lists of the handle's LED; none when the LED has none, and
// a failed read (SecondaryRead.h) when they could not be looked up.
std::optional<CIM_IndicatorLEDCapabilitiesSnapshot> capabilitiesOf(IndicatorLEDHandle& handle)
{
    return readOrNothing("CIM_IndicatorLEDCapabilities", [&]() -> std::optional<CIM_IndicatorLEDCapabilitiesSnapshot> {
        const CIM_IndicatorLEDCapabilities* capabilities = nullptr;
        try {
            capabilities = handle.getCapabilities();
        } catch (const std::logic_error&) {
            // A handle without an LED or a client has nothing to read.
            return std::nullopt;
        }
        if (capabilities == nullptr) {
            return std::nullopt;
        }
        return capabilities->snapshot();
    });
}

}  // namespace

IndicatorLEDInfo makeIndicatorLEDInfo(const CIM_IndicatorLEDSnapshot& snapshot, IndicatorLEDHandle* handle)
{
    IndicatorLEDInfo info;
    static_cast<CIM_IndicatorLEDSnapshot&>(info) = snapshot;
    // The shown record names the colour by its code alone; a description
    // of an "Other" colour has its own line.
    if (info.Color) {
        info.ColorText = ledColorText(*info.Color);
    }
    if (handle == nullptr) {
        return info;
    }
    const auto capabilities = capabilitiesOf(*handle);
    if (!capabilities) {
        return info;
    }
    info.SupportedActivationStates = capabilities->SupportedActivationStates;
    info.SupportedActivationStatesTexts = capabilities->SupportedActivationStatesTexts;
    info.OtherSupportedIndicatedConditionDescriptions = capabilities->OtherSupportedIndicatedConditionDescriptions;
    info.SupportedControlModes = capabilities->SupportedControlModes;
    info.SupportedControlModesTexts = capabilities->SupportedControlModesTexts;
    info.OtherSupportedColorDescriptions = capabilities->OtherSupportedColorDescriptions;
    info.SupportedColors = capabilities->SupportedColors;
    info.SupportedColorsTexts = capabilities->SupportedColorsTexts;
    info.SupportedControlPatterns = capabilities->SupportedControlPatterns;
    return info;
}

std::optional<std::vector<IndicatorLEDInfo>> collectIndicatorLEDInfo(IClient* client)
{
    return collectClassRecords<CIM_IndicatorLED>(client, [](const CIMEnumerationCursor& cursor) {
        return makeIndicatorLEDInfo(getIndicatorLED(cursor).snapshot(), nullptr);
    });
}

}  // namespace pelk
