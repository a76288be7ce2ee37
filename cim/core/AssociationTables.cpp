// Reading association classes and instance tables, and following references in them.
#include "cim/core/AssociationTables.h"

#include "cim/core/CIMEnumerationCursor.h"
#include "cim/core/SameInstance.h"

namespace pelk {

namespace {

// The enumeration of a class with a property list; none when it failed.
std::optional<CIMEnumerationCursor> enumerateClass(IClient* client, const std::string& className,
                                                   const std::vector<std::string>& properties)
{
    CCIMObjectPath path(client->getNamespace(), className);
    auto result = client->tryEnumerateInstances(path, 0, properties);
    if (!result) {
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
        table.links_.emplace_back(std::move(*near), std::move(*far));
    }
    return table;
}

std::vector<CCIMObjectPath> AssociationTable::farEnds(const CCIMObjectPath& source) const
{
    std::vector<CCIMObjectPath> ends;
    for (const auto& [near, far] : links_) {
        if (namesSameInstance(source, near)) {
            ends.push_back(far);
        }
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
        table.instances_.emplace_back(object.getObjectPath(), object.instance());
    }
    return table;
}

const CCIMInstance* InstanceTable::find(const CCIMObjectPath& reference) const
{
    for (const auto& [path, instance] : instances_) {
        if (namesSameInstance(path, reference)) {
            return &instance;
        }
    }
    return nullptr;
}

}  // namespace pelk
