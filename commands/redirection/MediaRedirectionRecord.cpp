// The mediaredirection record.
#include "commands/redirection/MediaRedirectionRecord.h"

#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// Shared by the properties and the lists, so that their values line up in one column.
constexpr int kMediaRedirectionLabelWidth = 46;

// Only an absent property becomes "N/A"; one that is present but empty stays an empty string.
std::string mediaText(const std::optional<std::string>& value) { return value ? *value : "N/A"; }

std::string mediaDateTime(const std::optional<pelk::CCIMDateTime>& value)
{
    return value ? value->toString() : "N/A";
}

}  // namespace

// Flattens the snapshot into display strings, so that toJson() and print() need no knowledge of
// absent values. mediaName, odataContext and odataEtag are not assigned here and stay empty
// strings, unlike an absent property, which reads "N/A".
MediaRedirection_Dispatcher makeMediaRedirectionDispatcher(const pelk::CIM_MediaRedirectionSAPSnapshot& snapshot,
                                                           std::int32_t instanceNumber)
{
    MediaRedirection_Dispatcher record;
    // Supplies the members that toJson() and print() use but this class does not declare, the
    // instance number among them.
    record.setIdentity(instanceNumber, "/DASH/v1/MediaRedirectionCollection/MediaRedirection",
                       "#MediaRedirection.v1_0_0.MediaRedirection");
    // A fixed word for every instance; the name the managed system gives its access point is in
    // elementName.
    record.name = "MediaRedirection";
    record.elementName = mediaText(snapshot.ElementName);
    // Members ending in Text hold the worded form of a coded property, so the record shows words
    // in place of numbers.
    record.connectionMode = mediaText(snapshot.ConnectionModeText);
    // Timeouts and dates share one type, since a CIM datetime can hold an interval as well as a
    // point in time; both are written by its toString().
    record.commandTimeout = mediaDateTime(snapshot.CommandTimeout);
    record.resetTimeout = mediaDateTime(snapshot.ResetTimeout);
    record.sessionTimeout = mediaDateTime(snapshot.SessionTimeout);
    record.instanceId = mediaText(snapshot.InstanceID);
    record.caption = mediaText(snapshot.Caption);
    record.description = mediaText(snapshot.Description);
    record.status = mediaText(snapshot.Status);
    record.healthState = mediaText(snapshot.HealthStateText);
    record.communicationStatus = mediaText(snapshot.CommunicationStatusText);
    record.detailedStatus = mediaText(snapshot.DetailedStatusText);
    record.operatingStatus = mediaText(snapshot.OperatingStatusText);
    record.primaryStatus = mediaText(snapshot.PrimaryStatusText);
    record.enabledState = mediaText(snapshot.EnabledStateText);
    record.otherEnabledState = mediaText(snapshot.OtherEnabledState);
    record.requestedState = mediaText(snapshot.RequestedStateText);
    record.enabledDefault = mediaText(snapshot.EnabledDefaultText);
    record.transitioningToState = mediaText(snapshot.TransitioningToStateText);
    record.installDate = mediaDateTime(snapshot.InstallDate);
    record.timeOfLastStateChange = mediaDateTime(snapshot.TimeOfLastStateChange);
    return record;
}

// The keys are what JSON readers depend on, and they are kept apart from the labels in print():
// "ElementName" here is "Element Name" there. A new field has to be added to both tables to show
// in both forms.
void MediaRedirection_Dispatcher::toJson(Json::Value& out) const
{
    setTextMembers(out, {{"@odata.context", odataContext},
                         {"@odata.etag", odataEtag},
                         {"@odata.id", odataId},
                         {"@odata.type", odataType},
                         {"Name", name},
                         {"MediaName", mediaName},
                         {"ElementName", elementName},
                         {"ConnectionMode", connectionMode},
                         {"CommandTimeout", commandTimeout},
                         {"ResetTimeout", resetTimeout},
                         {"SessionTimeout", sessionTimeout},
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
                         {"InstallDate", installDate},
                         {"TimeOfLastStateChange", timeOfLastStateChange}});
    // The lists are optional values of their own type, so they cannot go through the text table
    // above.
    writeOptionalList(out, "OperationalStatus", operationalStatus);
    writeOptionalList(out, "StatusDescriptions", statusDescriptions);
    writeOptionalList(out, "AvailableRequestedStates", availableRequestedStates);
    // Written directly and not through the text table, so it keeps its own type in the JSON.
    out["InstanceNumber"] = instanceNumber;
}

// The text form leaves out the four @odata members, which appear only in the JSON, and puts the
// instance number in the heading instead of the table. `showAll` is handed on to the helpers with
// each value, so this method filters nothing itself.
void MediaRedirection_Dispatcher::print(bool showAll) const
{
    std::cout << "\nMedia Redirection Instance " << instanceNumber << "\n";
    printProperties({{"Name", name},
                     {"Element Name", elementName},
                     {"Connection Mode", connectionMode},
                     {"Command Timeout", commandTimeout},
                     {"Reset Timeout", resetTimeout},
                     {"Session Timeout", sessionTimeout},
                     {"Instance ID", instanceId},
                     {"Caption", caption},
                     {"Description", description},
                     {"Status", status},
                     {"HealthState", healthState},
                     {"Communication Status", communicationStatus},
                     {"Detailed Status", detailedStatus},
                     {"Operating Status", operatingStatus},
                     {"Primary Status", primaryStatus},
                     {"Enabled State", enabledState},
                     {"Other Enabled State", otherEnabledState},
                     {"Requested State", requestedState},
                     {"Enabled Default", enabledDefault},
                     {"Transitioning To State", transitioningToState},
                     {"Install Date", installDate},
                     {"Time Of Last State Change", timeOfLastStateChange},
                     {"Media Name", mediaName}},
                    kMediaRedirectionLabelWidth, showAll);
    // These calls pass false and an empty list, not the record's members, which works because the
    // members are never filled. If the factory starts to fill them, the JSON will change by itself
    // but these three calls have to be changed too.
    printListProperty("Operational Status", kMediaRedirectionLabelWidth, false, {}, showAll);
    printListProperty("Status Descriptions", kMediaRedirectionLabelWidth, false, {}, showAll);
    printListProperty("Available Requested States", kMediaRedirectionLabelWidth, false, {}, showAll);
}

}  // namespace vantrel
