// The indication output records.
#include "commands/indications/IndicationRecords.h"

#include "cim/core/DisplayFormatters.h"
#include "commands/TextFieldPrinting.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// Turns what was read about filters, filter collections, alert destinations and subscriptions into
// records, and writes those records as JSON or as labelled text. A make function fills a record
// once from a snapshot or info structure, replacing absent texts on the way, so that toJson and
// print need no access to the system. Both output methods read the same members but name them
// differently: JSON keys are written without spaces, text labels with them. The numeric values of
// a subscription stay optional up to the moment of output.
constexpr int kIndicationFilterWidth = 34;
// The longest label printed with this width, "Collection Name", has 15 characters.
constexpr int kFilterCollectionWidth = 28;
// The longest label here, "System Creation Class Name", has 26 characters, which leaves 8 to
// spare.
constexpr int kAlertDestinationWidth = 34;
// Used for the text rows and the numeric rows alike, so that both get the same column. The longest
// label, "Failure Trigger Time Interval", has 29 characters; a longer one than 32 would need a
// larger width.
constexpr int kIndicationSubscriptionWidth = 32;

}  // namespace

// Writes the identity first and then the texts as they stand in the record. No verbose switch is
// involved, so a placeholder put in by the make function is handed on to the JSON as well.
void IndicationFilter_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"SystemCreationClassName", systemCreationClassName},
                         {"SystemName", systemName},
                         {"CreationClassName", creationClassName},
                         {"Name", name},
                         {"Query", query},
                         {"QueryLanguage", queryLanguage},
                         {"SourceNamespace", sourceNamespace},
                         {"ElementName", elementName},
                         {"IndividualSubscriptionSupported", individualSubscriptionSupported}});
}

// The heading is printed at every verbosity; the switch is passed on for the property rows alone.
void IndicationFilter_Dispatcher::print(bool verbose) const
{
    std::cout << "\nIndicationFilter Instance " << instanceNumber << "\n";
    // A property added to the record has to be listed here and in toJson, since neither derives
    // its list from the other.
    printProperties({{"System Creation Class Name", systemCreationClassName},
                     {"System Name", systemName},
                     {"Creation Class Name", creationClassName},
                     {"Name", name},
                     {"Query", query},
                     {"Query Language", queryLanguage},
                     {"Source Namespace", sourceNamespace},
                     {"Element Name", elementName},
                     {"Individual Subscription Supported", individualSubscriptionSupported}},
                    kIndicationFilterWidth, verbose);
}

void FilterCollection_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    // Name carries the fixed text set by makeFilterCollectionDispatcher; the name that the system
    // gives is under CollectionName.
    setTextMembers(out, {{"Name", name}, {"InstanceID", instanceId}, {"CollectionName", collectionName}});
}

void FilterCollection_Dispatcher::print(bool verbose) const
{
    std::cout << "\nFilter Collection Instance " << instanceNumber << "\n";
    // The record's name is left out of the text, because it is the same for each collection and
    // the heading already tells the kind.
    printProperties({{"Instance ID", instanceId}, {"Collection Name", collectionName}}, kFilterCollectionWidth,
                    verbose);
}

void AlertDestination_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    // Persistence type and protocol are texts by now, so they go out with the names and not as
    // numbers.
    setTextMembers(out, {{"SystemCreationClassName", systemCreationClassName},
                         {"SystemName", systemName},
                         {"CreationClassName", creationClassName},
                         {"Name", name},
                         {"ElementName", elementName},
                         {"Destination", destination},
                         {"PersistenceType", persistenceType},
                         {"Protocol", protocol}});
}

void AlertDestination_Dispatcher::print(bool verbose) const
{
    std::cout << "\nAlert Destination Instance" << instanceNumber << "\n";
    // The rows follow their own order, with the persistence type ahead of the element name, unlike
    // the list in toJson.
    printProperties({{"System Creation Class Name", systemCreationClassName},
                     {"System Name", systemName},
                     {"Creation Class Name", creationClassName},
                     {"Name", name},
                     {"Persistence Type", persistenceType},
                     {"Element Name", elementName},
                     {"Destination", destination},
                     {"Protocol", protocol}},
                    kAlertDestinationWidth, verbose);
}

// Works in two parts, because the texts always have some value in the record while the four
// numbers may be absent.
void IndicationSubscription_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"FilterName", filterName},
                         {"Destination", destination},
                         {"OtherOnFatalErrorPolicy", otherOnFatalErrorPolicy},
                         {"OtherSubscriptionState", otherSubscriptionState},
                         {"OnFatalErrorPolicy", onFatalErrorPolicy},
                         {"RepeatNotificationPolicy", repeatNotificationPolicy},
                         {"SubscriptionState", subscriptionState}});
    // The numbers are passed as optionals, so an absent interval can still be told from one of 0.
    writeOptionalCount(out, "FailureTriggerTimeInterval", failureTriggerTimeInterval);
    writeOptionalCount(out, "RepeatNotificationInterval", repeatNotificationInterval);
    writeOptionalCount(out, "RepeatNotificationGap", repeatNotificationGap);
    writeOptionalCount(out, "RepeatNotificationCount", repeatNotificationCount);
}

// Prints the texts as one group and the numbers after it. Name shows the fixed text from the make
// function, and Filter Name tells which filter the subscription belongs to.
void IndicationSubscription_Dispatcher::print(bool verbose) const
{
    std::cout << "\nIndication Subscription Instance " << instanceNumber << "\n";
    printProperties({{"Name", name},
                     {"Filter Name", filterName},
                     {"Destination", destination},
                     {"On Fatal Error Policy", onFatalErrorPolicy},
                     {"Other On Fatal Error Policy", otherOnFatalErrorPolicy},
                     {"Subscription State", subscriptionState},
                     {"Other Subscription State", otherSubscriptionState},
                     {"Repeat Notification Policy", repeatNotificationPolicy}},
                    kIndicationSubscriptionWidth, verbose);
    // The numbers cannot join the list above, which takes texts; they get the same width and
    // verbose switch so that the rows match.
    printUintField("Failure Trigger Time Interval", kIndicationSubscriptionWidth, failureTriggerTimeInterval, verbose);
    printUintField("Repeat Notification Interval", kIndicationSubscriptionWidth, repeatNotificationInterval, verbose);
    printUintField("Repeat Notification Gap", kIndicationSubscriptionWidth, repeatNotificationGap, verbose);
    printUintField("Repeat Notification Count", kIndicationSubscriptionWidth, repeatNotificationCount, verbose);
}

// Copies the snapshot's values into a record that no longer depends on it. The instance number is
// taken as given and not checked against any range.
IndicationFilter_Dispatcher makeIndicationFilterDispatcher(const pelk::CIM_IndicationFilterSnapshot& info,
                                                           std::int32_t instanceNumber)
{
    IndicationFilter_Dispatcher record;
    // The path and the type string belong to this kind of record; a new kind needs its own pair.
    record.setIdentity(instanceNumber, "/DASH/v1/IndicationFilterCollection/IndicationFilter",
                       "#IndicationFilter.v1_0_0.IndicationFilter");
    record.systemCreationClassName = valueOrNA(info.SystemCreationClassName);
    record.systemName = valueOrNA(info.SystemName);
    record.creationClassName = valueOrNA(info.CreationClassName);
    record.name = valueOrNA(info.Name);
    record.query = valueOrNA(info.Query);
    record.queryLanguage = valueOrNA(info.QueryLanguage);
    record.sourceNamespace = valueOrNA(info.SourceNamespace);
    record.elementName = valueOrNA(info.ElementName);
    // Three cases end up in one text: true and false go through yesNoToString, and an absent flag
    // becomes "N/A". Testing the optional first matters, since dereferencing an empty one is
    // undefined behaviour.
    record.individualSubscriptionSupported =
        info.IndividualSubscriptionSupported ? pelk::yesNoToString(*info.IndividualSubscriptionSupported) : "N/A";
    return record;
}

// Only the instance ID and the collection name come from the system; the record's own name is
// fixed.
FilterCollection_Dispatcher makeFilterCollectionDispatcher(const pelk::CIM_FilterCollectionSnapshot& info,
                                                           std::int32_t instanceNumber)
{
    FilterCollection_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/FilterCollectionCollection/FilterCollection",
                       "#FilterCollection.v1_0_0.FilterCollection");
    // A constant, so two collections cannot be told apart by it; the instance ID and the
    // collection name serve for that.
    record.name = "FilterCollection";
    record.instanceId = valueOrNA(info.InstanceID);
    record.collectionName = valueOrNA(info.CollectionName);
    return record;
}

// Follows the same pattern as the filter record, with all values held as text.
AlertDestination_Dispatcher makeAlertDestinationDispatcher(const pelk::CIM_ListenerDestinationSnapshot& info,
                                                           std::int32_t instanceNumber)
{
    AlertDestination_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/AlertDestinationCollection/AlertDestination",
                       "#AlertDestination.v1_0_0.AlertDestination");
    record.systemCreationClassName = valueOrNA(info.SystemCreationClassName);
    record.systemName = valueOrNA(info.SystemName);
    record.creationClassName = valueOrNA(info.CreationClassName);
    record.name = valueOrNA(info.Name);
    record.elementName = valueOrNA(info.ElementName);
    record.destination = valueOrNA(info.Destination);
    // These two take the Text members of the snapshot, so the record holds wording and both output
    // forms show the same.
    record.persistenceType = valueOrNA(info.PersistenceTypeText);
    record.protocol = valueOrNA(info.ProtocolText);
    return record;
}

IndicationSubscription_Dispatcher makeIndicationSubscriptionDispatcher(const pelk::IndicationSubscriptionInfo& info,
                                                                       std::int32_t instanceNumber)
{
    IndicationSubscription_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/IndicationSubscriptionCollection/IndicationSubscription",
                       "#IndicationSubscription.v1_0_0.IndicationSubscription");
    record.name = "IndicationSubscription";
    record.filterName = valueOrNA(info.FilterName);
    record.destination = valueOrNA(info.Destination);
    record.otherOnFatalErrorPolicy = valueOrNA(info.OtherOnFatalErrorPolicy);
    record.otherSubscriptionState = valueOrNA(info.OtherSubscriptionState);
    // The three coded values are taken from their Text members. The Other texts above are separate
    // properties and are kept even when the coded value does not call for them.
    record.onFatalErrorPolicy = valueOrNA(info.OnFatalErrorPolicyText);
    record.repeatNotificationPolicy = valueOrNA(info.RepeatNotificationPolicyText);
    record.subscriptionState = valueOrNA(info.SubscriptionStateText);
    // Copied as optionals: an interval of 0 stays a value, and an absent one stays empty.
    record.failureTriggerTimeInterval = info.FailureTriggerTimeInterval;
    record.repeatNotificationInterval = info.RepeatNotificationInterval;
    record.repeatNotificationGap = info.RepeatNotificationGap;
    // When the system gives no count, the member keeps its empty default and is not turned into 0.
    if (info.RepeatNotificationCount) {
        record.repeatNotificationCount = *info.RepeatNotificationCount;
    }
    return record;
}

}  // namespace vantrel
