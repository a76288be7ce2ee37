// The shared steps of the enumerate handlers.
#include "commands/EnumerateRecords.h"

#include "commands/FailureReport.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "core/RedfishCollections.h"

namespace vantrel {

pelk::IClient& enumerateConnection()
{
    CommandContext& context = CommandContext::instance();
    pelk::IClient& connection = context.getConnection();
    context.getOptions();
    return connection;
}

// Called when the collector gave no value and also when it gave an empty list. Both get the same
// message, and the connection's last enumeration failure adds the reason, so no other enumeration
// may run on the connection between the collection and this call.
int reportNothingToEnumerate(TargetType type)
{
    const pelk::EnumerationFailure failure = enumerateConnection().lastEnumerationFailure();
    return reportReadFailure(CMessageCatalog::format(CatalogCode::NotFoundPlural, resourceTypeName(type)),
                             failure.text, failure.reason);
}

// Agent mode counts as JSON output even when the JSON option itself is not set.
bool enumerateAsJson()
{
    const CCmdOption& options = CommandContext::instance().getOptions();
    return options.jsonMode || options.agentMode;
}

bool enumerateVerbose() { return CommandContext::instance().getOptions().verbose; }

void writeCollection(TargetType type, Json::Value members)
{
    const CollectionHeader& header = collectionInfo(type);
    RedfishCollections collection;
    collection.odataId = header.odataId;
    collection.odataType = header.odataType;
    collection.id = header.id;
    collection.name = header.name;
    // The list is taken by value and moved on, so a caller that is done with it can hand it over
    // without a copy.
    collection.members = std::move(members);
    writeJson(&collection);
}

}  // namespace vantrel
