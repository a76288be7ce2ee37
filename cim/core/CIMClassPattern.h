// What every generated CIM class adds to its level of the chain: the
// enumeration of the class's instances and its snapshot record.
#pragma once

#include "cim/core/CIMEnumerationCursor.h"
#include "cim/core/SecondaryRead.h"
#include "wsman/IClient.h"

#include <exception>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelk {

// A path that holds no native path: "no path given".
inline CCIMObjectPath emptyObjectPath() { return CCIMObjectPath(nullptr, false); }

// Fills `path` with a new path of the client's namespace and `className`,
// unless the caller already gave a non-empty path.
void makeClassObjectPath(IClient* client, CCIMObjectPath& path, const std::string& className);

// A cursor in instances mode over the result, or the end cursor when the
// system answered the enumeration with a fault (it and an empty class look
// the same); a failed exchange is a failed read of the class (SecondaryRead.h).
CIMEnumerationCursor enumerateClassInstances(IClient* client, const std::vector<std::string>& properties,
                                             CCIMObjectPath path, const std::string& className);

// As enumerateClassInstances, for a read whose empty result would pass for
// "there is none": a class the system does not have gives the end cursor, a
// failed enumeration is a failed read of the class (SecondaryRead.h).
CIMEnumerationCursor enumerateReadableClassInstances(IClient* client, const std::vector<std::string>& properties,
                                                     CCIMObjectPath path, const std::string& className);

template <class T>
class CIMEnumerableMixin {
public:
    // Enumerates the instances of T's class (or of `path` when it is not
    // empty) in the client's namespace; a fault the system answered reads as
    // no instances, a failed exchange as a failed read.
    static CIMEnumerationCursor enumerateInstances(IClient* client, const std::vector<std::string>& properties,
                                                   CCIMObjectPath path)
    {
        return enumerateClassInstances(client, properties, std::move(path), T::cimClassName);
    }
    // Every instance; a failed enumeration is a failed read of the class
    // (SecondaryRead.h), so that no caller takes it for a class without
    // instances. A caller that reports it as its not-found says it once.
    static CIMEnumerationCursor enumerate(IClient* client)
    {
        return enumerateReadableClassInstances(client, {}, emptyObjectPath(), T::cimClassName);
    }
};

template <class T, class Record>
class CIMSnapshotMixin {
public:
    // The record of every property the held instance carries; no request.
    Record snapshot() const
    {
        Record record{};
        fillSnapshot(static_cast<const T&>(*this), record);
        return record;
    }

    // The snapshot of every instance of T's class, in enumeration order; no
    // value when the walk failed.
    static std::optional<std::vector<Record>> snapshotAll(IClient* client)
    {
        try {
            std::vector<Record> records;
            for (auto cursor = T::enumerate(client); !cursor.isEnd(); cursor.next()) {
                records.push_back(cursor.template get<T>().snapshot());
            }
            return records;
        } catch (const std::exception&) {
            return std::nullopt;
        }
    }
};

// A cursor over every instance of class T in the client's namespace; none
// when the enumeration request failed (enumerate gives the end cursor for a
// failure and for a class without instances alike).
template <class T>
std::optional<CIMEnumerationCursor> tryEnumerateClass(IClient* client)
{
    CCIMObjectPath path(client->getNamespace(), T::cimClassName);
    auto result = client->tryEnumerateInstances(path, 0, {});
    if (!result) {
        return std::nullopt;
    }
    return CIMEnumerationCursor(std::move(*result), client, {});
}

// One record per instance of class T, in enumeration order, each made by
// `make` from the cursor standing on it; none when the enumeration request
// failed. What `make` raises passes through.
template <class T, class Make>
auto collectClassRecords(IClient* client, Make make)
    -> std::optional<std::vector<std::invoke_result_t<Make&, const CIMEnumerationCursor&>>>
{
    auto cursor = tryEnumerateClass<T>(client);
    if (!cursor) {
        return std::nullopt;
    }
    std::vector<std::invoke_result_t<Make&, const CIMEnumerationCursor&>> records;
    for (; !cursor->isEnd(); cursor->next()) {
        records.push_back(make(std::as_const(*cursor)));
    }
    return records;
}

// The first instance of class T in the client's namespace; none when the
// system has none, and an enumeration that failed is noted (or raised) as a
// failed read, so that it never passes for a class without instances.
template <class T>
std::optional<CCIMInstance> firstInstanceOf(IClient* client)
{
    auto cursor = tryEnumerateClass<T>(client);
    if (!cursor) {
        const EnumerationFailure failure = client->lastEnumerationFailure();
        if (readOutcome(failure.status) != ReadOutcome::absent) {
            failedRead(T::cimClassName, failure);
        }
        return std::nullopt;
    }
    if (cursor->isEnd()) {
        return std::nullopt;
    }
    return cursor->template get<T>().instance();
}

}  // namespace pelk
