// The output record of one platform watchdog.
#include "commands/hardware/PlatformWatchdogRecord.h"

#include "commands/TextOutput.h"

#include <iostream>
#include <vector>

namespace vantrel {

namespace {

// Holds one platform watchdog's values and writes them as JSON or as a text block.
// makePlatformWatchdogDispatcher fills the record first, turning absent texts into "N/A" and
// leaving absent lists empty optionals; toJson and print then only read it. This width applies to
// the lists alone, as the single values are printed with kRecordLabelWidth.
constexpr int kListLabelWidth = 46;

// Hands presence over separately, since value_or gives an empty vector for an absent list as well
// as for an empty one.
void printOptionalList(const char* label, const OptionalList& list, bool verbose)
{
    printListProperty(label, kListLabelWidth, list.has_value(), list.value_or(std::vector<std::string>{}), verbose);
}

}  // namespace

// Writes the identity, the texts and the lists. There are no numeric members: codes such as the
// health state were replaced by their texts when the record was filled.
void PlatformWatchdog_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    // Each key appears once here, although print shows two of the states twice. No presence test
    // is needed, because an absent text already reads "N/A".
    setTextMembers(out, {{"Name", name},
                         {"ElementName", elementName},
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
                         {"PrimaryOwnerContact", primaryOwnerContact},
                         {"PrimaryOwnerName", primaryOwnerName},
                         {"StartMode", startMode},
                         {"LoSID", losId},
                         {"LoSOrgID", losOrgId},
                         {"ActionOnExpiration", actionOnExpiration},
                         {"MonitoredEntityType", monitoredEntityType},
                         {"OtherActionOnExpiration", otherActionOnExpiration}});
    // The lists are still optional at this point, so they go through a writer that receives the
    // absence too.
    writeOptionalList(out, "OperationalStatus", operationalStatus);
    writeOptionalList(out, "StatusDescriptions", statusDescriptions);
    writeOptionalList(out, "AvailableRequestedStates", availableRequestedStates);
}

// Prints the heading, the single values and then the lists, straight to standard output and in
// that order. The texts are printed as stored, so an absent one reaches printProperties as "N/A".
void PlatformWatchdog_Dispatcher::print(bool verbose) const
{
    // Starts with a newline so that consecutive watchdogs are separated by a blank line.
    std::cout << "\nPlatformWatchdog Instance " << instanceNumber << "\n";
    // The enabled and requested states close the block once more: the
    // listing has always shown them there as well.
    printProperties({{"Element Name", elementName},
                     {"Status", status},
                     {"Health State", healthState},
                     {"Communication Status", communicationStatus},
                     {"Detailed Status", detailedStatus},
                     {"Operating Status", operatingStatus},
                     {"Primary Status", primaryStatus},
                     {"Enabled State", enabledState},
                     {"Other Enabled State", otherEnabledState},
                     {"Requested State", requestedState},
                     {"Enabled Default", enabledDefault},
                     {"Transitioning To State", transitioningToState},
                     {"Primary Owner Contact", primaryOwnerContact},
                     {"Primary Owner Name", primaryOwnerName},
                     {"Start Mode", startMode},
                     {"LoS ID", losId},
                     {"LoS Org ID", losOrgId},
                     {"Action On Expiration", actionOnExpiration},
                     {"Monitored Entity Type", monitoredEntityType},
                     {"Other Action On Expiration", otherActionOnExpiration},
                     {"Enabled State", enabledState},
                     {"Requested State", requestedState}},
                    kRecordLabelWidth, verbose);
    // The lists follow the repeated states and use their own label width, so changing
    // kListLabelWidth moves only these three.
    printOptionalList("Operational Status", operationalStatus, verbose);
    printOptionalList("Status Descriptions", statusDescriptions, verbose);
    printOptionalList("Available Requested States", availableRequestedStates, verbose);
}

// Copies the watchdog's values into a new record. The instance number is passed in because it
// belongs to the listing or the opened target and not to info. A further property needs a member,
// a line here and an entry in both toJson and print.
PlatformWatchdog_Dispatcher makePlatformWatchdogDispatcher(const pelk::PlatformWatchdogServiceInfo& info,
                                                           std::int32_t instanceNumber)
{
    PlatformWatchdog_Dispatcher record;
    // Must come before any output: toJson writes the identity first, and the text heading shows
    // the instance number.
    record.setIdentity(instanceNumber, "/DASH/v1/PlatformWatchdogCollection/PlatformWatchdog",
                       "#PlatformWatchdog.v1_0_0.PlatformWatchdog");
    // Read from the watchdog itself, so it can be "N/A" like the other texts.
    record.name = valueOrNA(info.Name);
    record.elementName = valueOrNA(info.ElementName);
    record.status = valueOrNA(info.Status);
    // For coded properties the Text field is used, so both output forms show words instead of code
    // numbers.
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
    record.primaryOwnerContact = valueOrNA(info.PrimaryOwnerContact);
    record.primaryOwnerName = valueOrNA(info.PrimaryOwnerName);
    record.startMode = valueOrNA(info.StartMode);
    record.losId = valueOrNA(info.LoSID);
    record.losOrgId = valueOrNA(info.LoSOrgID);
    record.actionOnExpiration = valueOrNA(info.ActionOnExpirationText);
    record.monitoredEntityType = valueOrNA(info.MonitoredEntityTypeText);
    record.otherActionOnExpiration = valueOrNA(info.OtherActionOnExpiration);
    // Copied as they are, without valueOrNA: an absent list stays distinct from one that is
    // present but has no elements.
    record.operationalStatus = info.OperationalStatusTexts;
    record.statusDescriptions = info.StatusDescriptions;
    record.availableRequestedStates = info.AvailableRequestedStatesTexts;
    return record;
}

}  // namespace vantrel
