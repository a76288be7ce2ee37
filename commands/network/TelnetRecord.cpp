// The output record of one Telnet endpoint.
#include "commands/network/TelnetRecord.h"

#include "commands/network/NetworkRecordValues.h"
#include "commands/system/TextOutput.h"

#include <iostream>

namespace vantrel {

void Telnet_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"ElementName", elementName},
                         {"SystemName", systemName},
                         {"InstanceID", instanceId},
                         {"Caption", caption},
                         {"Description", description},
                         {"Status", status},
                         {"HealthState", healthState},
                         {"CommunicationStatus", communicationStatus},
                         {"DetailedStatus", detailedStatus},
                         {"OperatingStatus", operatingStatus},
                         {"PrimaryStatus", primaryStatus},
                         {"EnabledState", enabledState},
                         {"OtherEnabledState", otherEnabledState},
                         {"RequestedState", requestedState},
                         {"EnabledDefault", enabledDefault},
                         {"TransitioningToState", transitioningToState},
                         {"NameFormat", nameFormat},
                         {"ProtocolType", protocolType},
                         {"ProtocolIFType", protocolIFType},
                         {"OtherTypeDescription", otherTypeDescription},
                         {"TerminalMode", terminalMode},
                         {"OtherTerminalMode", otherTerminalMode},
                         {"OtherCharacterDisplayMode", otherCharacterDisplayMode},
                         {"EscapeCharacter", escapeCharacter},
                         {"InstallDate", installDate},
                         {"TimeOfLastStateChange", timeOfLastStateChange},
                         {"BroadcastResetSupported", broadcastResetSupported}});
    writeOptionalCount(out, "IdleTimeout", idleTimeout);
    writeOptionalCount(out, "Generation", generation);
    writeOptionalList(out, "OperationalStatus", operationalStatus);
    writeOptionalList(out, "StatusDescriptions", statusDescriptions);
    writeOptionalList(out, "AvailableRequestedStates", availableRequestedStates);
    writeOptionalList(out, "EnabledTerminalModes", enabledTerminalModes);
    writeOptionalList(out, "OtherEnabledTerminalMode", otherEnabledTerminalMode);
    writeOptionalList(out, "EnabledCharacterDisplayModes", enabledCharacterDisplayModes);
}

void Telnet_Dispatcher::print(bool verbose) const
{
    std::cout << "\nTelnet Instance " << instanceNumber << "\n";
    printProperties({{"ElementName", elementName},
                     {"SystemName", systemName},
                     {"InstanceID", instanceId},
                     {"Caption", caption},
                     {"Description", description},
                     {"Status", status},
                     {"HealthState", healthState},
                     {"CommunicationStatus", communicationStatus},
                     {"DetailedStatus", detailedStatus},
                     {"OperatingStatus", operatingStatus},
                     {"PrimaryStatus", primaryStatus},
                     {"EnabledState", enabledState},
                     {"OtherEnabledState", otherEnabledState},
                     {"RequestedState", requestedState},
                     {"EnabledDefault", enabledDefault},
                     {"TransitioningToState", transitioningToState},
                     {"NameFormat", nameFormat},
                     {"ProtocolType", protocolType},
                     {"ProtocolIFType", protocolIFType},
                     {"OtherTypeDescription", otherTypeDescription},
                     {"TerminalMode", terminalMode},
                     {"OtherTerminalMode", otherTerminalMode},
                     {"OtherCharacterDisplayMode", otherCharacterDisplayMode},
                     {"EscapeCharacter", escapeCharacter},
                     {"InstallDate", installDate},
                     {"TimeOfLastStateChange", timeOfLastStateChange},
                     {"BroadcastResetSupported", broadcastResetSupported}},
                    kRecordLabelWidth, verbose);
}

Telnet_Dispatcher makeTelnetDispatcher(const pelk::TelnetProtocolEndpointInfo& info, std::int32_t instanceNumber)
{
    Telnet_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/TelnetCollection/Telnet", "#Telnet.v1_0_0.Telnet");
    record.name = valueOrNA(info.Name);
    record.elementName = valueOrNA(info.ElementName);
    record.systemName = valueOrNA(info.SystemName);
    record.instanceId = valueOrNA(info.InstanceID);
    record.caption = valueOrNA(info.Caption);
    record.description = valueOrNA(info.Description);
    record.status = valueOrNA(info.Status);
    record.healthState = valueOrNA(info.HealthStateText);
    record.communicationStatus = valueOrNA(info.CommunicationStatusText);
    record.detailedStatus = valueOrNA(info.DetailedStatusText);
    record.operatingStatus = valueOrNA(info.OperatingStatusText);
    record.primaryStatus = valueOrNA(info.PrimaryStatusText);
    record.enabledState = valueOrNA(info.EnabledStateText);
    record.otherEnabledState = valueOrNA(info.OtherEnabledState);
    record.requestedState = valueOrNA(info.RequestedStateText);
    record.enabledDefault = valueOrNA(info.EnabledDefaultText);
    record.transitioningToState = valueOrNA(info.TransitioningToStateText);
    record.nameFormat = valueOrNA(info.NameFormat);
    record.protocolType = valueOrNA(info.ProtocolTypeText);
    record.protocolIFType = valueOrNA(info.ProtocolIFTypeText);
    record.otherTypeDescription = valueOrNA(info.OtherTypeDescription);
    record.terminalMode = valueOrNA(info.TerminalModeText);
    record.otherTerminalMode = valueOrNA(info.OtherTerminalMode);
    record.otherCharacterDisplayMode = valueOrNA(info.OtherCharacterDisplayMode);
    record.escapeCharacter = valueOrNA(info.EscapeCharacter);
    record.installDate = cimDateTimeOrNA(info.InstallDate);
    record.timeOfLastStateChange = cimDateTimeOrNA(info.TimeOfLastStateChange);
    record.broadcastResetSupported = valueOrNA(info.BroadcastResetSupportedText);
    record.generation = info.Generation;
    record.idleTimeout = info.IdleTimeout;
    record.operationalStatus = info.OperationalStatusTexts;
    record.statusDescriptions = info.StatusDescriptions;
    record.availableRequestedStates = info.AvailableRequestedStatesTexts;
    record.enabledTerminalModes = info.EnabledTerminalModesTexts;
    record.otherEnabledTerminalMode = info.OtherEnabledTerminalMode;
    record.enabledCharacterDisplayModes = info.EnabledCharacterDisplayModesTexts;
    return record;
}

}  // namespace vantrel
