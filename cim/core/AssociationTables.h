// Association classes read whole, one enumeration per class, and followed on
// the client: a listing then costs the same exchanges for any number of
// instances, where a walk per instance costs one or two exchanges each.
#pragma once

#include "cim/core/Associations.h"
#include "cim/core/InstanceKeyIndex.h"
#include "wsman/CIMInstance.h"
#include "wsman/CIMObjectPath.h"
#include "wsman/IClient.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelk {

class InstanceTable;

// The instances of one association class as the pairs of references a walk
// follows (role end, result-role end).
class AssociationTable {
public:
    // Every instance of the association's class in the client's namespace,
    // one enumeration. None when the system does not list the class, when the
    // enumeration failed (a failed read, SecondaryRead.h) or an instance lacks
    // one of the two references (or the keys of its role end cannot be read):
    // the caller then walks.
    static std::optional<AssociationTable> read(IClient* client, const Association& association);

    // The result-role ends of the instances whose role end names `source`
    // (namesSameInstance), in enumeration order. A source whose path holds
    // no key, and whose properties no role end names, is none the table
    // can tell: EReferenceNamesNoInstance. Passes on what reading the keys
    // of `source` throws. A lookup, not a walk over every instance.
    std::vector<CCIMObjectPath> farEnds(const CCIMInstance& source) const;
    // The same for a reference (the far end of another table).
    std::vector<CCIMObjectPath> farEnds(const CCIMObjectPath& source) const;
    // The result-role ends of each instance of `listed` (by its position),
    // each role end joined to the instance it names there by the rule of
    // InstanceTable::find: a role end of a class `listed` holds that names
    // none of its instances, or several, raises EReferenceNamesNoInstance;
    // one of another class is no end of these. Passes on what reading the
    // keys throws.
    std::vector<std::vector<CCIMObjectPath>> farEndsOf(const InstanceTable& listed) const;

private:
    std::vector<CCIMObjectPath> farEndsOf(const InstanceKeys& source, const std::string& className) const;

    ReferenceIndex nearEnds_;
    // The role ends' class names as their paths give them, for the reason.
    std::vector<std::string> nearClasses_;
    std::vector<CCIMObjectPath> farEnds_;
};

// The instances of a class (its subclasses included), read whole with a
// property list and found by the references that name them.
class InstanceTable {
public:
    // One enumeration in the client's namespace; none when it is refused or
    // failed (a failed read, SecondaryRead.h).
    static std::optional<InstanceTable> read(IClient* client, const std::string& className,
                                             const std::vector<std::string>& properties);
    // The instances of `className` a listing already read, in its order.
    static InstanceTable of(const std::string& className, const std::vector<CCIMInstance>& instances);

    // The instance `reference` names (PathIndex::namedBy); nullptr for a
    // reference to a class none of the table's instances is of.
    // EReferenceNamesNoInstance when it names none of them. Passes on what
    // reading the keys of `reference` throws.
    const CCIMInstance* find(const CCIMObjectPath& reference) const;
    // The same as a position among the instances; `className` is the
    // reference's, as the reason gives it.
    std::optional<std::size_t> positionOf(const InstanceKeys& reference, const std::string& className) const;
    std::size_t size() const { return instances_.size(); }

private:
    explicit InstanceTable(const std::string& className);
    void add(const CCIMInstance& instance);
    bool holdsClassOf(const InstanceKeys& reference) const;

    // The class the table was read for and those of its instances, as
    // shownClassName gives them, in lower case.
    std::set<std::string> classes_;
    PathIndex paths_;
    std::vector<CCIMInstance> instances_;
};

}  // namespace pelk
