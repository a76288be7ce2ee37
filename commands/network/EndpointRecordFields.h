// The properties the SSH and Telnet endpoint records share: the protocol
// endpoint block, filled from either endpoint's information record and
// written to JSON under the CIM property names.
#pragma once

#include "commands/TargetRecord.h"
#include "commands/network/NetworkRecordValues.h"
#include "commands/TextOutput.h"

#include <json/json.h>

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

// Holds the endpoint properties in the form the output needs and fills them from an information
// record. fillEndpointRecordFields runs first and replaces absent texts with "N/A";
// writeEndpointRecordFields then reads the result without changing it. Counts and lists stay
// optional throughout, so their absence is still visible when the JSON is written. A new property
// needs a member, a line in the fill template and a line in the writer.
struct EndpointRecordFields {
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
    std::string broadcastResetSupported;
    // Optional, so that a missing count is not mistaken for 0, and 64 bits wide, so that large
    // values are not cut off.
    std::optional<std::uint64_t> generation;
    std::optional<std::uint64_t> idleTimeout;
    // An unset list means the property was absent; a set list with no entries is a different
    // state.
    OptionalList operationalStatus;
    OptionalList statusDescriptions;
    OptionalList availableRequestedStates;
};

// Texts "N/A" when absent; counts and lists as they are.
template <class EndpointInfo>
void fillEndpointRecordFields(EndpointRecordFields& fields, const EndpointInfo& info)
{
    // Members of `info` are found by name when the template is instantiated, so an information
    // type lacking one of them fails to compile. All fields are assigned, so refilling a used
    // object leaves no old value behind.
    fields.name = valueOrNA(info.Name);
    fields.elementName = valueOrNA(info.ElementName);
    fields.systemName = valueOrNA(info.SystemName);
    fields.instanceId = valueOrNA(info.InstanceID);
    fields.caption = valueOrNA(info.Caption);
    fields.description = valueOrNA(info.Description);
    // The two timestamps go through cimDateTimeOrNA, while the other texts use valueOrNA.
    fields.installDate = cimDateTimeOrNA(info.InstallDate);
    fields.status = valueOrNA(info.Status);
    // For coded properties the "Text" member is taken, so the wording is decided in the
    // information record and not here.
    fields.healthState = valueOrNA(info.HealthStateText);
    fields.communicationStatus = valueOrNA(info.CommunicationStatusText);
    fields.detailedStatus = valueOrNA(info.DetailedStatusText);
    fields.operatingStatus = valueOrNA(info.OperatingStatusText);
    fields.primaryStatus = valueOrNA(info.PrimaryStatusText);
    fields.enabledState = valueOrNA(info.EnabledStateText);
    fields.otherEnabledState = valueOrNA(info.OtherEnabledState);
    fields.requestedState = valueOrNA(info.RequestedStateText);
    fields.enabledDefault = valueOrNA(info.EnabledDefaultText);
    fields.timeOfLastStateChange = cimDateTimeOrNA(info.TimeOfLastStateChange);
    fields.transitioningToState = valueOrNA(info.TransitioningToStateText);
    fields.nameFormat = valueOrNA(info.NameFormat);
    fields.protocolType = valueOrNA(info.ProtocolTypeText);
    fields.protocolIFType = valueOrNA(info.ProtocolIFTypeText);
    fields.otherTypeDescription = valueOrNA(info.OtherTypeDescription);
    fields.broadcastResetSupported = valueOrNA(info.BroadcastResetSupportedText);
    // Copied without valueOrNA, which keeps an absent count absent.
    fields.generation = info.Generation;
    fields.idleTimeout = info.IdleTimeout;
    fields.operationalStatus = info.OperationalStatusTexts;
    fields.statusDescriptions = info.StatusDescriptions;
    fields.availableRequestedStates = info.AvailableRequestedStatesTexts;
}

// Counts and lists always ("N/A" when absent).
void writeEndpointRecordFields(Json::Value& out, const EndpointRecordFields& fields);

}  // namespace vantrel
