// Reading association classes and instance tables, and following references in them.
#include "cim/core/AssociationTables.h"

#include "cim/core/CIMEnumerationCursor.h"
#include "cim/core/SameInstance.h"
#include "cim/core/SecondaryRead.h"

#include <exception>

namespace pelk {

namespace {

// The enumeration of a class with a property list; none when the system
// does not list the class (the caller walks instead) or the enumeration
// failed (a failed read, SecondaryRead.h).
std::optional<CIMEnumerationCursor> enumerateClass(IClient* client, const std::string& className,
                                                   const std::vector<std::string>& properties)
{
    if (readsCutShort()) {
        return std::nullopt;
    }
    CCIMObjectPath path(client->getNamespace(), className);
    auto result = client->tryEnumerateInstances(path, 0, properties);
    if (!result) {
        const EnumerationFailure failure = client->lastEnumerationFailure();
        if (readOutcome(failure.status) == ReadOutcome::failed) {
            failedRead(className, failure);
        }
        return std::nullopt;
    }
    return CIMEnumerationCursor(std::move(*result), client, properties);
}

}  // namespace

std::optional<AssociationTable> AssociationTable::read(IClient* client, const Association& association)
{
    auto cursor = enumerateClass(client, association.associationClass, {association.role, association.resultRole});
    if (!cursor) {
        return std::nullopt;
    }
    AssociationTable table;
    for (; !cursor->isEnd(); cursor->next()) {
        const COALObject link = cursor->get<COALObject>();
        auto near = link.readReferenceProperty(association.role);
        auto far = link.readReferenceProperty(association.resultRole);
        if (!near || !far) {
            return std::nullopt;
        }
        try {
            table.nearEnds_.add(instanceKeys(*near));
        } catch (const std::exception&) {
            return std::nullopt;
        }
        table.farEnds_.push_back(std::move(*far));
    }
    return table;
}

std::vector<CCIMObjectPath> AssociationTable::farEnds(const CCIMObjectPath& source) const
{
    std::vector<CCIMObjectPath> ends;
    for (std::size_t i : nearEnds_.naming(instanceKeys(source))) {
        ends.push_back(farEnds_[i]);
    }
    return ends;
}

std::optional<InstanceTable> InstanceTable::read(IClient* client, const std::string& className,
                                                 const std::vector<std::string>& properties)
{
    auto cursor = enumerateClass(client, className, properties);
    if (!cursor) {
        return std::nullopt;
    }
    InstanceTable table;
    for (; !cursor->isEnd(); cursor->next()) {
        const COALObject object = cursor->get<COALObject>();
        // An instance whose keys cannot be read is one no reference can name.
        try {
            table.paths_.add(instanceKeys(object.getObjectPath()));
        } catch (const std::exception&) {
            table.paths_.add({});
        }
        table.instances_.push_back(object.instance());
    }
    return table;
}

const CCIMInstance* InstanceTable::find(const CCIMObjectPath& reference) const
{
    const auto found = paths_.namedBy(instanceKeys(reference));
    return found ? &instances_[*found] : nullptr;
}

}  // namespace pelk
