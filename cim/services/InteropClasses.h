// The indication classes live in the connection's interop namespace, not in
// its implementation namespace: their enumerations and snapshots, the
// creation of filters and listener destinations, and a collection's filters.
#pragma once

#include "cim/core/CIMClassPattern.h"
#include "cim/core/CIMHandle.h"
#include "cim/services/classes/CIM_FilterCollection.h"
#include "cim/services/classes/CIM_IndicationFilter.h"
#include "cim/services/classes/CIM_ListenerDestination.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The path of class T in the client's interop namespace.
template <class T>
CCIMObjectPath interopClassPath(IClient* client)
{
    return CCIMObjectPath(client->getInteropNamespace(), T::cimClassName);
}

// Every instance of class T in the interop namespace (empty property list);
// the end cursor when the system answers the enumeration with a fault, a
// failed read when its reply is lost.
template <class T>
CIMEnumerationCursor enumerateInterop(IClient* client)
{
    return enumerateClassInstances(client, {}, interopClassPath<T>(client), T::cimClassName);
}

// The snapshot of every instance of class T in the interop namespace, in
// enumeration order; none when the enumeration request failed.
template <class T>
auto interopSnapshots(IClient* client) -> std::optional<std::vector<decltype(std::declval<const T&>().snapshot())>>
{
    auto result = client->tryEnumerateInstances(interopClassPath<T>(client), 0, {});
    if (!result) {
        return std::nullopt;
    }
    std::vector<decltype(std::declval<const T&>().snapshot())> records;
    for (CIMEnumerationCursor cursor(std::move(*result), client, {}); !cursor.isEnd(); cursor.next()) {
        records.push_back(cursor.template get<T>().snapshot());
    }
    return records;
}

// The Name key of every filter and destination this client creates: a
// decimal number from 1 to 99999, drawn from a per-thread engine. Names are
// not checked against existing instances; the system refuses a clash.
std::string randomInstanceName();

// Creates a filter with the query as given (the system judges it) and reads
// it back. ECIMError/EConnectionFailed from the requests; a failed read-back
// leaves the filter on the system.
CIMHandle<CIM_IndicationFilter> createIndicationFilter(IClient* client, std::string queryLanguage,
                                                       std::string query);

// Creates a listener destination that delivers to `destination` and reads it back.
CIMHandle<CIM_ListenerDestination> createListenerDestination(IClient* client, std::string destination);

// Creates a filter collection named `collectionName` whose members are the
// filters given, and reads it back. The collection and its memberships are
// created one by one: a failure part-way leaves what was created.
CIMHandle<CIM_FilterCollection> createFilterCollection(IClient* client, const std::string& collectionName,
                                                       const std::vector<CIMHandle<CIM_IndicationFilter>>& members);

// The filters of a collection, in the order the system lists them (the
// instance request, else the names with one Get each).
std::vector<CIMHandle<CIM_IndicationFilter>> getMemberFilters(const CIMHandle<CIM_FilterCollection>& collection);

}  // namespace pelk
