// The indication targets.
#include "commands/indications/IndicationTargets.h"

#include "cim/services/IndicationSubscriptions.h"
#include "cim/services/InteropClasses.h"
#include "commands/FailureReport.h"
#include "commands/InstanceCollectors.h"
#include "commands/indications/IndicationRecords.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

#include <exception>
#include <functional>

namespace vantrel {

namespace {

// Runs a change of the held instance and reports its outcome. A refusal of
// the system carries its reason (a fault's subcode and text), which text
// output shows below the failure at every verbosity.
int reportIndicationChange(const std::function<void()>& change, const char* success, const char* failure)
{
    // Handlers are tried in order, so the one for EPELKError has to stand first: it alone can pass
    // on reason(), which std::exception does not have.
    try {
        change();
    } catch (const pelk::EPELKError& error) {
        return reportReadFailure(failure, error.what(), error.reason());
    } catch (const std::exception& error) {
        return reportCaughtFailure(failure, error);
    }
    // Reached when change() returned normally. A change therefore has to throw in order to be
    // reported as failed.
    reportResult(0, success, "");
    return 0;
}

// Deletes through the client that the instance itself carries, by its object path. The local
// handle is left as it is, so after success it refers to an object that is gone from the system.
template <class T>
void deleteHeld(const pelk::CIMHandle<T>& instance)
{
    instance->getClient()->deleteInstance(instance->getObjectPath());
}

// The shared answer for a first word that no branch of a target's executeThis took; the word is
// quoted as the user typed it.
int invalidIndicationWord(const std::string& word)
{
    return reportFailure(CMessageCatalog::format(CatalogCode::InvalidCommand, word));
}

// One member filter as "showallfilters" lists it.
class ShowAllFilters : public TargetRecord {
public:
    void toJson(Json::Value& out) const override
    {
        // Writes no identity, so a listed filter shows neither an instance number nor a path. The
        // filter's Query goes out under the key QueryString.
        setTextMembers(out, {{"Name", name}, {"QueryString", queryString}});
    }
    // Stays empty because showallfilters writes JSON whatever output was asked for.
    void print(bool) const override {}

    std::string name;
    std::string queryString;
};

// The document around the member filters, again without an identity of its own.
class ShowAllFiltersCollection : public TargetRecord {
public:
    void toJson(Json::Value& out) const override
    {
        // A null value means that the list was never set up, and then the key is left out. An
        // empty array is not null, so a collection without filters gives an empty "Members" list.
        if (!members.isNull()) {
            out["Members"] = members;
        }
    }
    void print(bool) const override {}

    Json::Value members;
};

// Keeps failure and emptiness apart: no value when the enumeration fails, an empty vector when
// there are no subscriptions. The subscriptions need this collector of their own because their
// record is made from an info structure and not from a snapshot.
std::optional<std::vector<pelk::IndicationSubscriptionInfo>> collectSubscriptionInfos(pelk::IClient* client)
{
    auto result = client->tryEnumerateInstances(pelk::interopClassPath<pelk::CIM_AbstractIndicationSubscription>(client),
                                                0, {});
    if (!result) {
        return std::nullopt;
    }
    std::vector<pelk::IndicationSubscriptionInfo> infos;
    // The result is moved into the cursor, so it must not be read after this line.
    for (pelk::CIMEnumerationCursor cursor(std::move(*result), client, {}); !cursor.isEnd(); cursor.next()) {
        infos.push_back(pelk::makeIndicationSubscriptionInfo(cursor.get<pelk::CIM_AbstractIndicationSubscription>()));
    }
    return infos;
}

}  // namespace

// Ties the target class to the functions that find its instances. All three must name the same CIM
// class, because the target is built on a handle of that class.
int openIndicationFilterTarget(const TargetStep& step)
{
    return openTarget<CIndicationFilterJsonIo>(step, &pelk::enumerateInterop<pelk::CIM_IndicationFilter>,
                                               collectClassInstances<pelk::CIM_IndicationFilter>);
}

int openFilterCollectionTarget(const TargetStep& step)
{
    return openTarget<CFilterCollectionJsonIo>(step, &pelk::enumerateInterop<pelk::CIM_FilterCollection>,
                                               collectClassInstances<pelk::CIM_FilterCollection>);
}

int openAlertDestinationTarget(const TargetStep& step)
{
    return openTarget<CAlertDestinationJsonIo>(step, &pelk::enumerateInterop<pelk::CIM_ListenerDestination>,
                                               collectClassInstances<pelk::CIM_ListenerDestination>);
}

// Opening works on the subscription class itself; the info structure is made later, when show asks
// for it.
int openIndicationSubscriptionTarget(const TargetStep& step)
{
    return openTarget<CAbstractIndicationSubscriptionJsonIo>(
        step, &pelk::enumerateInterop<pelk::CIM_AbstractIndicationSubscription>,
        collectClassInstances<pelk::CIM_AbstractIndicationSubscription>);
}

// The first template argument collects the sources and the second turns one source into a record,
// so the collector's element type must suit the make function.
int enumerateIndicationFilters(TargetType type)
{
    return enumerateInstances<pelk::interopSnapshots<pelk::CIM_IndicationFilter>, makeIndicationFilterDispatcher>(
        type);
}

int enumerateFilterCollections(TargetType type)
{
    return enumerateInstances<pelk::interopSnapshots<pelk::CIM_FilterCollection>, makeFilterCollectionDispatcher>(
        type);
}

int enumerateAlertDestinations(TargetType type)
{
    return enumerateInstances<pelk::interopSnapshots<pelk::CIM_ListenerDestination>,
                              makeAlertDestinationDispatcher>(type);
}

// Uses the local collector, whose elements are the info structures that the make function expects.
int enumerateIndicationSubscriptions(TargetType type)
{
    return enumerateInstances<collectSubscriptionInfos, makeIndicationSubscriptionDispatcher>(type);
}

// Acts on the first command word. "show" is matched without regard to case and "delete" exactly,
// so "SHOW" prints the record while "Delete" is answered as an invalid command.
int CIndicationFilterJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    // This check must come before words[0], which does not exist in an empty vector.
    if (words.empty()) {
        return reportFailure("Invalid Command");
    }
    if (equalsIgnoreCase(words[0], "show")) {
        return showRecord(makeIndicationFilterDispatcher(instance_->snapshot(), openedInstanceNumber()), jsonOutput_);
    }
    if (words[0] == "delete") {
        // The lambda may capture this, because reportIndicationChange runs it before returning and
        // does not keep it.
        return reportIndicationChange([this] { deleteHeld(instance_); }, "Indication Filter Deleted Successfully",
                                      "Deleting Indication Filter");
    }
    return invalidIndicationWord(words[0]);
}

// Handles the words as the filter target does, but a call without any word goes to
// reportMissingCommandWord, which also gets the help function and the output mode.
int CFilterCollectionJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printFilterCollectionHelp);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        return showRecord(makeFilterCollectionDispatcher(instance_->snapshot(), openedInstanceNumber()), jsonOutput_);
    }
    if (words[0] == "showallfilters") {
        return showAllFilters();
    }
    if (words[0] == "delete") {
        // Deletes the collection instance itself; no call is made here for its member filters.
        return reportIndicationChange([this] { deleteHeld(instance_); }, "Filter Collection Deleted Successfully",
                                      "Deleting Filter Collection");
    }
    return invalidIndicationWord(words[0]);
}

// Builds the whole document before writing any of it, so an error while reading the third of five
// filters gives a failure report and no partial list.
int CFilterCollectionJsonIo::showAllFilters()
{
    try {
        ShowAllFiltersCollection collection;
        // Set before the loop so that a collection without members still writes its list.
        collection.members = Json::Value(Json::arrayValue);
        for (const auto& filter : pelk::getMemberFilters(instance_)) {
            const pelk::CIM_IndicationFilterSnapshot snapshot = filter->snapshot();
            ShowAllFilters member;
            member.name = valueOrNA(snapshot.Name);
            member.queryString = valueOrNA(snapshot.Query);
            Json::Value value;
            member.toJson(value);
            collection.members.append(value);
        }
        // Written without a look at jsonOutput_, which is why text mode gets JSON here too.
        writeJson(&collection);
    } catch (const std::exception& error) {
        return reportCaughtFailure("Show All Filters failed", error);
    }
    return 0;
}

// The number in the shown record is that of the opened instance, so it matches the one the user
// chose.
int CAlertDestinationJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printAlertDestinationHelp);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        return showRecord(makeAlertDestinationDispatcher(instance_->snapshot(), openedInstanceNumber()), jsonOutput_);
    }
    if (words[0] == "delete") {
        return reportIndicationChange([this] { deleteHeld(instance_); }, "Alert Destination Deleted Successfully",
                                      "Deleting Alert Destination");
    }
    return invalidIndicationWord(words[0]);
}

int CAbstractIndicationSubscriptionJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printIndicationSubscriptionHelp);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        // The record needs the info structure, so it is made afresh from the held subscription for
        // each show.
        const pelk::IndicationSubscriptionInfo info = pelk::makeIndicationSubscriptionInfo(*instance_);
        return showRecord(makeIndicationSubscriptionDispatcher(info, openedInstanceNumber()), jsonOutput_);
    }
    if (words[0] == "unsubscribe") {
        // Ends the subscription through the class's own unsubscribe call, not through deleteHeld
        // as the other targets do.
        return reportIndicationChange([this] { pelk::CIM_AbstractIndicationSubscription::unsubscribe(instance_); },
                                      "UnSubscribed Successfully", "UnSubscribe failed");
    }
    if (words[0] == "renew") {
        // Passes all the words, since the time follows the command word.
        return renew(words);
    }
    return invalidIndicationWord(words[0]);
}

// The renew time goes to the system as typed: a date and time, or a duration.
int CAbstractIndicationSubscriptionJsonIo::renew(const std::vector<std::string>& words)
{
    // words[0] is "renew" itself, so the time is words[1]. A bare "renew" gives a size of 1 and is
    // refused before anything is sent.
    if (words.size() < 2) {
        return reportFailure("Invalid Command");
    }
    return reportIndicationChange(
        [this, &words] { pelk::CIM_AbstractIndicationSubscription::renew(instance_, words[1]); },
        "Indication subscription renewed Successfully", "Renew Indication subscription failed");
}

}  // namespace vantrel
