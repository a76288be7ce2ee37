// What every generated CIM class adds to its level of the chain: the
// enumeration of the class's instances and its snapshot record.
#pragma once

#include "cim/core/CIMEnumerationCursor.h"
#include "wsman/IClient.h"

#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace pelk {

// A path that holds no native path: "no path given".
inline CCIMObjectPath emptyObjectPath() { return CCIMObjectPath(nullptr, false); }

// Fills `path` with a new path of the client's namespace and `className`,
// unless the caller already gave a non-empty path.
void makeClassObjectPath(IClient* client, CCIMObjectPath& path, const std::string& className);

// A cursor in instances mode over the result, or the end cursor when the
// enumeration failed (a failure and an empty class look the same).
CIMEnumerationCursor enumerateClassInstances(IClient* client, const std::vector<std::string>& properties,
                                             CCIMObjectPath path, const std::string& className);

template <class T>
class CIMEnumerableMixin {
public:
    // Enumerates the instances of T's class (or of `path` when it is not
    // empty) in the client's namespace; raises nothing for a failed request.
    static CIMEnumerationCursor enumerateInstances(IClient* client, const std::vector<std::string>& properties,
                                                   CCIMObjectPath path)
    {
        return enumerateClassInstances(client, properties, std::move(path), T::cimClassName);
    }
    static CIMEnumerationCursor enumerate(IClient* client)
    {
        return enumerateInstances(client, {}, emptyObjectPath());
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

// The first instance of class T in the client's namespace; none when the
// enumeration fails or finds nothing.
template <class T>
std::optional<CCIMInstance> firstInstanceOf(IClient* client)
{
    CCIMObjectPath path(client->getNamespace(), T::cimClassName);
    auto result = client->tryEnumerateInstances(path, 0, {});
    if (!result) {
        return std::nullopt;
    }
    CIMEnumerationCursor cursor(std::move(*result), client, {});
    if (cursor.isEnd()) {
        return std::nullopt;
    }
    return cursor.get<T>().instance();
}

}  // namespace pelk
