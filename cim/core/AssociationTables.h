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

class KnownInstances;
class FarEndInstances;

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
    // KnownInstances::positionOf: a role end of a class `listed` holds that
    // names several of its instances, or none where they are the whole
    // class, raises EReferenceNamesNoInstance; one of another class is no
    // end of these. Passes on what reading the keys throws.
    std::vector<std::vector<CCIMObjectPath>> farEndsOf(const KnownInstances& listed) const;
    // The same as the positions of the table's own instances (its rows, in
    // enumeration order), for a join that goes on from the far ends
    // (FarEndInstances::ofRow).
    std::vector<std::vector<std::size_t>> rowsOf(const KnownInstances& listed) const;
    // The result-role ends as the instances of `className` they name, for a
    // join with another association's ends where the command lists no
    // instance of that class. `joined` are the rows the join goes on from
    // (rowsOf): an end of one of them that holds no key raises
    // EReferenceNamesNoInstance, and reading its keys passes on what that
    // throws. The ends of the other rows (an identity of no listed account)
    // are known too, so that a reference naming one of them and a joined
    // one names several; one of them that names nothing is no instance, and
    // no failure of a join that never follows it.
    FarEndInstances farEndInstances(const std::string& className,
                                    const std::vector<std::vector<std::size_t>>& joined) const;

private:
    std::vector<CCIMObjectPath> farEndsOf(const InstanceKeys& source, const std::string& className) const;

    ReferenceIndex nearEnds_;
    // The role ends' class names as their paths give them, for the reason.
    std::vector<std::string> nearClasses_;
    std::vector<CCIMObjectPath> farEnds_;
};

// Instances of a class (its subclasses included) known by their keys, or
// where their paths hold none by their properties, and found by the
// references that name them: what the ends of an association are joined to.
class KnownInstances {
public:
    // The position of the instance `reference` names (PathIndex::namedBy);
    // none for a reference to a class none of the instances is of.
    // EReferenceNamesNoInstance when it names several of them, or none of
    // them where they are every instance of the class, or holds no key;
    // `className` is the reference's, as the reason gives it.
    std::optional<std::size_t> positionOf(const InstanceKeys& reference, const std::string& className) const;
    std::size_t size() const { return size_; }

protected:
    // `whole`: the instances are every one of the class the system lists;
    // else they are those other references name, and a reference with keys
    // that names none of them names one outside them (none is its position).
    KnownInstances(const std::string& className, bool whole);
    // Adds the instance of `keys` at the next position (the number added
    // before); keys of no class add none to the classes held.
    void add(InstanceKeys keys);
    // The position of an instance added before that `keys` names.
    std::optional<std::size_t> namedBy(const InstanceKeys& keys) const { return paths_.namedBy(keys); }

private:
    bool holdsClassOf(const InstanceKeys& reference) const;

    // The class the instances were gathered for and those of the instances,
    // as shownClassName gives them, in lower case.
    std::set<std::string> classes_;
    PathIndex paths_;
    std::size_t size_ = 0;
    bool whole_;
};

// The instances of a class, read whole with a property list.
class InstanceTable : public KnownInstances {
public:
    // One enumeration in the client's namespace; none when it is refused or
    // failed (a failed read, SecondaryRead.h).
    static std::optional<InstanceTable> read(IClient* client, const std::string& className,
                                             const std::vector<std::string>& properties);
    // The instances of `className` a listing already read, in its order.
    static InstanceTable of(const std::string& className, const std::vector<CCIMInstance>& instances);

    // The instance `reference` names (positionOf); nullptr for a reference
    // to a class none of the table's instances is of.
    // EReferenceNamesNoInstance when it names none of them, or several.
    // Passes on what reading the keys of `reference` throws.
    const CCIMInstance* find(const CCIMObjectPath& reference) const;

private:
    explicit InstanceTable(const std::string& className) : KnownInstances(className, true) {}
    void add(const CCIMInstance& instance);

    std::vector<CCIMInstance> instances_;
};

// The instances an association's result-role ends name, each once (ends
// that name one another are one instance): the class a join between two
// associations passes through, known without listing it. A reference that
// names none of them names an instance the first association does not
// reach (say, an identity no account holds), which is no failure.
class FarEndInstances : public KnownInstances {
public:
    // The position of the instance the far end of row `row` names; for a
    // row the join does not follow, kNoInstance where its end names nothing.
    std::size_t ofRow(std::size_t row) const { return rowPositions_[row]; }
    static constexpr std::size_t kNoInstance = static_cast<std::size_t>(-1);

private:
    friend class AssociationTable;
    explicit FarEndInstances(const std::string& className) : KnownInstances(className, false) {}

    std::vector<std::size_t> rowPositions_;
};

}  // namespace pelk
