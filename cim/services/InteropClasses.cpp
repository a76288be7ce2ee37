// Filters, filter collections and listener destinations of the interop namespace.
#include "cim/services/InteropClasses.h"

#include "cim/core/Associations.h"
#include "cim/core/classes/CIM_ManagedElement.h"

#include <memory>
#include <random>
#include <utility>

namespace pelk {

namespace {

// Creates indication filters, listener destinations and filter collections in the client's interop
// namespace, and walks from a collection to its filters. Each create function builds a key path,
// uses it for both the instance and the create request, and hands both to createAndRead, so the
// caller gets what the system stored and not what was sent. A collection is created before its
// memberships, because each membership refers to the collection's object path.
constexpr const char* kWsCimSchema = "http://schemas.dmtf.org/wbem/wscim/1/cim-schema/2/";
constexpr const char* kInteropSelector = "root/interop";
// The system names this client by a name of the loopback host.
constexpr const char* kLoopbackHostName = "localhost.localdomain";

// Read from the collection's side: the walk starts at the instance in the Collection role and
// yields the filters in the Member role.
constexpr Association kCollectionFilters{"CIM_MemberOfCollection", "CIM_IndicationFilter", "Collection", "Member"};

// A path of the class's resource URI in the interop namespace, with the keys in order.
CCIMObjectPath creationPath(IClient* client, const std::string& className,
                            const std::vector<std::pair<std::string, std::string>>& keys)
{
    CCIMObjectPath path(client->getInteropNamespace(), kWsCimSchema + className);
    for (const auto& [name, value] : keys) {
        path.addKey(name, CCIMData::fromString(value));
    }
    // The namespace also travels as a selector after the instance's own keys. It is the fixed
    // text, whatever getInteropNamespace gave for the path above.
    path.addKey("__cimnamespace", CCIMData::fromString(kInteropSelector));
    return path;
}

// Creates the instance, reads it back and binds it to the client as T.
template <class T>
CIMHandle<T> createAndRead(IClient* client, const CCIMObjectPath& path, const CCIMInstance& instance)
{
    // The read uses the path the system returned, not the one sent, so it still finds the instance
    // if the system changed the keys.
    const CCIMObjectPath created = client->createInstance(path, instance);
    CIM_ManagedElement element(client->getInstance(created, kGetInstanceFlags, {}));
    element.initialize(client);
    return T::fromObject(element);
}

// The system-hosted keys every filter and destination of this client carries.
std::vector<std::pair<std::string, std::string>> hostedKeys(const char* creationClassName)
{
    // Name is the only key that differs between two instances with the same creation class name,
    // so telling them apart rests on the random draw alone.
    return {{"CreationClassName", creationClassName},
            {"Name", randomInstanceName()},
            {"SystemCreationClassName", "CIM_ComputerSystem"},
            {"SystemName", kLoopbackHostName}};
}

}  // namespace

std::string randomInstanceName()
{
    // Each thread seeds its own engine once, on its first call, so concurrent callers share no
    // engine state and need no lock.
    thread_local std::mt19937 engine{std::random_device{}()};
    std::uniform_int_distribution<int> draw(1, 99999);
    return std::to_string(draw(engine));
}

CIMHandle<CIM_IndicationFilter> createIndicationFilter(IClient* client, std::string queryLanguage, std::string query)
{
    const CCIMObjectPath path = creationPath(client, "CIM_IndicationFilter", hostedKeys("CIM_IndicationFilter"));
    CCIMInstance instance(path);
    instance.setProperty("Query", CCIMData::fromString(query));
    instance.setProperty("QueryLanguage", CCIMData::fromString(queryLanguage));
    instance.setProperty("SourceNamespace", CCIMData::fromString(kInteropSelector));
    return createAndRead<CIM_IndicationFilter>(client, path, instance);
}

CIMHandle<CIM_ListenerDestination> createListenerDestination(IClient* client, std::string destination)
{
    // The class addressed and the CreationClassName key differ here, whereas a filter uses one
    // name for both.
    const CCIMObjectPath path =
        creationPath(client, "CIM_ListenerDestination", hostedKeys("Qel_ListenerDestination"));
    CCIMInstance instance(path);
    // Only properties of the class: a listener destination has no SourceNamespace.
    instance.setProperty("Destination", CCIMData::fromString(destination));
    return createAndRead<CIM_ListenerDestination>(client, path, instance);
}

CIMHandle<CIM_FilterCollection> createFilterCollection(IClient* client, const std::string& collectionName,
                                                       const std::vector<CIMHandle<CIM_IndicationFilter>>& members)
{
    // A collection is keyed by this one InstanceID instead of the four hosted keys; a draw of 4711
    // makes it end in ":4711".
    const std::string instanceId = "Vantrel:FilterCollection:" + randomInstanceName();
    const CCIMObjectPath path = creationPath(client, "CIM_FilterCollection", {{"InstanceID", instanceId}});
    CCIMInstance instance(path);
    instance.setProperty("CollectionName", CCIMData::fromString(collectionName));
    instance.setProperty("ElementName", CCIMData::fromString(collectionName));
    CIMHandle<CIM_FilterCollection> collection = createAndRead<CIM_FilterCollection>(client, path, instance);
    for (const CIMHandle<CIM_IndicationFilter>& member : members) {
        CCIMObjectPath link(client->getInteropNamespace(), std::string(kWsCimSchema) + "CIM_MemberOfCollection");
        // The two references are set twice, here as the keys that identify the association
        // instance and below as its properties.
        link.addKey("Collection", CCIMData::fromObjectPath(collection->getObjectPath()));
        link.addKey("Member", CCIMData::fromObjectPath(member->getObjectPath()));
        link.addKey("__cimnamespace", CCIMData::fromString(kInteropSelector));
        CCIMInstance membership(link);
        membership.setProperty("Collection", CCIMData::fromObjectPath(collection->getObjectPath()));
        membership.setProperty("Member", CCIMData::fromObjectPath(member->getObjectPath()));
        // An exception here reaches the caller without a handle to the collection, although the
        // collection and the earlier memberships already exist.
        client->createInstance(link, membership);
    }
    return collection;
}

std::vector<CIMHandle<CIM_IndicationFilter>> getMemberFilters(const CIMHandle<CIM_FilterCollection>& collection)
{
    // The client is taken from the collection, so the handle must hold an object already bound to
    // one, as createFilterCollection returns it.
    IClient* client = collection->getClient();
    std::vector<CIMHandle<CIM_IndicationFilter>> filters;
    for (auto cursor = traverseAssociation(client, *collection, kCollectionFilters, {}); !cursor.isEnd();
         cursor.next()) {
        filters.emplace_back(std::make_unique<CIM_IndicationFilter>(cursor.get<CIM_IndicationFilter>()));
    }
    return filters;
}

}  // namespace pelk
