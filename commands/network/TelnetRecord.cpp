// The output record of one Telnet endpoint.
#include "commands/network/TelnetRecord.h"

#include "commands/network/NetworkRecordValues.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

// Puts out one Telnet endpoint as JSON or as text. makeTelnetDispatcher first fills the fields
// shared by endpoint records and then the terminal fields Telnet adds, turning single values into
// text and leaving lists optional. toJson writes both groups and the lists, while print reads only
// the single text values, so a list added to the record shows up in JSON alone unless print gains
// a call for it.
void Telnet_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    // Covers the inherited endpoint fields, so only the Telnet members need naming in this method.
    writeEndpointRecordFields(out, *this);
    setTextMembers(out, {{"TerminalMode", terminalMode},
                         {"OtherTerminalMode", otherTerminalMode},
                         {"OtherCharacterDisplayMode", otherCharacterDisplayMode},
                         {"EscapeCharacter", escapeCharacter}});
    // Each list is handed over as an optional, which keeps an absent list apart from one that is
    // present with no entries.
    writeOptionalList(out, "EnabledTerminalModes", enabledTerminalModes);
    writeOptionalList(out, "OtherEnabledTerminalMode", otherEnabledTerminalMode);
    writeOptionalList(out, "EnabledCharacterDisplayModes", enabledCharacterDisplayModes);
}

void Telnet_Dispatcher::print(bool verbose) const
{
    std::cout << "\nTelnet Instance " << instanceNumber << "\n";
    // All rows are ready-made strings, inherited ones and Telnet's own, so one call prints the
    // block in the order given here. Labels are written without spaces, unlike those of the SSH
    // block, and moving an entry moves its row.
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
    // Has to be given the same info as the lines below, or the record would mix the shared fields
    // of one endpoint with the terminal fields of another.
    fillEndpointRecordFields(record, info);
    record.terminalMode = valueOrNA(info.TerminalModeText);
    record.otherTerminalMode = valueOrNA(info.OtherTerminalMode);
    record.otherCharacterDisplayMode = valueOrNA(info.OtherCharacterDisplayMode);
    record.escapeCharacter = valueOrNA(info.EscapeCharacter);
    // The texts of the enabled modes are copied as optional lists; putting "N/A" in here would
    // make a missing list look like a list with one entry.
    record.enabledTerminalModes = info.EnabledTerminalModesTexts;
    record.otherEnabledTerminalMode = info.OtherEnabledTerminalMode;
    record.enabledCharacterDisplayModes = info.EnabledCharacterDisplayModesTexts;
    return record;
}

}  // namespace vantrel
