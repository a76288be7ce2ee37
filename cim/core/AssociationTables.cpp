// Reading association classes and instance tables, and following references in them.
#include "cim/core/AssociationTables.h"

#include "cim/core/CIMEnumerationCursor.h"
#include "cim/core/SameInstance.h"
#include "cim/core/SecondaryRead.h"

#include <cctype>
#include <exception>

namespace pelk {

namespace {

// The enumeration of a class with a property list; none when the system
// does not list the class (the caller walks instead) or the enumeration
// failed (a failed read, SecondaryRead.h).
std::optional<CIMEnumerationCursor> enumerateClass(IClient* client, const std::string& className,
                                                   const std::vector<std::string>& properties)
{
    // Gives the caller the same empty result as a refused class, without sending a request.
    if (readsCutShort()) {
        return std::nullopt;
    }
    CCIMObjectPath path(client->getNamespace(), className);
    auto result = client->tryEnumerateInstances(path, 0, properties);
    if (!result) {
        // Fetched right after the failed request, as it tells of the client's last failure. A
        // refused class and a failed read both end in no value, but only the failed one is noted.
        const EnumerationFailure failure = client->lastEnumerationFailure();
        if (readOutcome(failure.status) == ReadOutcome::failed) {
            failedRead(className, failure);
        }
        return std::nullopt;
    }
    return CIMEnumerationCursor(std::move(*result), client, properties);
}

std::string lowerCopyOf(std::string text)
{
    for (char& c : text) {
        // std::tolower is undefined for negative values other than EOF, hence the cast to unsigned
        // char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

}  // namespace

// Builds the table completely or not at all. Leaving out a row that cannot be read would make an
// existing association look absent, so one such row gives up the whole table and the caller falls
// back to walking.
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
        // Only the near end's keys are needed now, for the index. Those of the far end are read
        // later, by farEndInstances.
        try {
            table.nearEnds_.add(instanceKeys(*near));
        } catch (const std::exception&) {
            return std::nullopt;
        }
        // nearEnds_, nearClasses_ and farEnds_ run in parallel: entry i of each belongs to row i,
        // so each row must add to all three.
        table.nearClasses_.push_back(near->getClassName());
        table.farEnds_.push_back(std::move(*far));
    }
    return table;
}

std::vector<CCIMObjectPath> AssociationTable::farEnds(const CCIMInstance& source) const
{
    return farEndsOf(instanceKeys(source), source.getObjectPath().getClassName());
}

std::vector<CCIMObjectPath> AssociationTable::farEnds(const CCIMObjectPath& source) const
{
    return farEndsOf(instanceKeys(source), source.getClassName());
}

std::vector<CCIMObjectPath> AssociationTable::farEndsOf(const InstanceKeys& source, const std::string& className) const
{
    std::vector<CCIMObjectPath> ends;
    for (std::size_t i : nearEnds_.naming(source)) {
        ends.push_back(farEnds_[i]);
    }
    // Found by its properties, a source with no end may still be one the
    // table names by keys its properties do not hold: no end is no answer.
    if (ends.empty() && !namesAnInstance(source)) {
        throw EReferenceNamesNoInstance(className);
    }
    return ends;
}

// Groups the rows by the listed instance their near end names; the outer index is the position in
// `listed`. With A and B listed and near ends B, X, A, B, where X is known not to be listed, the
// result is {2}, {0, 3}. An end that cannot be decided raises from positionOf.
std::vector<std::vector<std::size_t>> AssociationTable::rowsOf(const KnownInstances& listed) const
{
    std::vector<std::vector<std::size_t>> rows(listed.size());
    const std::vector<InstanceKeys>& nearEnds = nearEnds_.references();
    for (std::size_t i = 0; i < nearEnds.size(); ++i) {
        if (const auto position = listed.positionOf(nearEnds[i], nearClasses_[i])) {
            rows[*position].push_back(i);
        }
    }
    return rows;
}

std::vector<std::vector<CCIMObjectPath>> AssociationTable::farEndsOf(const KnownInstances& listed) const
{
    std::vector<std::vector<CCIMObjectPath>> ends;
    for (const std::vector<std::size_t>& rows : rowsOf(listed)) {
        // Added even when there are no rows, so that the outer index stays the position in
        // `listed`.
        ends.emplace_back();
        for (std::size_t row : rows) {
            ends.back().push_back(farEnds_[row]);
        }
    }
    return ends;
}

// Gives each distinct far end one position and records it for each row. Far ends P, Q, P yield the
// row positions 0, 1, 0 and two instances. `joined` marks the rows the caller will follow: a far
// end that names no instance raises there and is tolerated elsewhere.
FarEndInstances AssociationTable::farEndInstances(const std::string& className,
                                                  const std::vector<std::vector<std::size_t>>& joined) const
{
    std::vector<bool> followed(farEnds_.size(), false);
    for (const std::vector<std::size_t>& rows : joined) {
        for (std::size_t row : rows) {
            followed[row] = true;
        }
    }
    FarEndInstances instances(className);
    for (std::size_t row = 0; row < farEnds_.size(); ++row) {
        const CCIMObjectPath& end = farEnds_[row];
        std::optional<InstanceKeys> keys;
        try {
            keys = instanceKeys(end);
        } catch (const std::exception&) {
            if (followed[row]) {
                throw;
            }
        }
        if (!keys || !namesAnInstance(*keys)) {
            if (followed[row]) {
                throw EReferenceNamesNoInstance(end.getClassName());
            }
            // The placeholder keeps one entry per row, so later rows are still found by their own
            // number.
            instances.rowPositions_.push_back(FarEndInstances::kNoInstance);
            continue;
        }
        if (const auto known = instances.namedBy(*keys)) {
            instances.rowPositions_.push_back(*known);
            continue;
        }
        // size() must be taken before add raises it: it is the position the new instance is about
        // to get.
        instances.rowPositions_.push_back(instances.size());
        instances.add(std::move(*keys));
    }
    return instances;
}

KnownInstances::KnownInstances(const std::string& className, bool whole) : whole_(whole)
{
    classes_.insert(lowerCopyOf(className));
}

// Positions follow the order of adding. Keys without a class name are indexed and counted too, or
// later positions would shift.
void KnownInstances::add(InstanceKeys keys)
{
    if (!keys.className.empty()) {
        classes_.insert(shownClassName(keys.className));
    }
    paths_.add(std::move(keys));
    ++size_;
}

// A reference without a class name might belong to a listed class, so it counts as one that does.
bool KnownInstances::holdsClassOf(const InstanceKeys& reference) const
{
    return reference.className.empty() || classes_.contains(shownClassName(reference.className));
}

// Has three outcomes: a position, no value when the reference surely names none of the instances,
// and an exception when that cannot be told.
std::optional<std::size_t> KnownInstances::positionOf(const InstanceKeys& reference, const std::string& className) const
{
    const PathIndex::Named named = paths_.named(reference);
    if (named.position) {
        return named.position;
    }
    if (!holdsClassOf(reference)) {
        return std::nullopt;
    }
    // A miss is an answer only if the list is not marked whole, the reference did not match
    // several instances and it names an instance by itself. Otherwise the exception below is
    // raised.
    if (!whole_ && !named.several && namesAnInstance(reference)) {
        return std::nullopt;
    }
    throw EReferenceNamesNoInstance(className);
}

void InstanceTable::add(const CCIMInstance& instance)
{
    InstanceKeys keys;
    try {
        keys = instanceKeys(instance);
    } catch (const std::exception&) {
        // An instance whose keys cannot be read is one no reference can name.
    }
    // Empty keys are added as well: a position found in the index is used directly as the index
    // into instances_.
    KnownInstances::add(std::move(keys));
    instances_.push_back(instance);
}

std::optional<InstanceTable> InstanceTable::read(IClient* client, const std::string& className,
                                                 const std::vector<std::string>& properties)
{
    auto cursor = enumerateClass(client, className, properties);
    if (!cursor) {
        return std::nullopt;
    }
    InstanceTable table(className);
    for (; !cursor->isEnd(); cursor->next()) {
        table.add(cursor->get<COALObject>().instance());
    }
    return table;
}

// Keeps the order of `instances`, which lets joinAccountRoles pair row list i with account i.
InstanceTable InstanceTable::of(const std::string& className, const std::vector<CCIMInstance>& instances)
{
    InstanceTable table(className);
    for (const CCIMInstance& instance : instances) {
        table.add(instance);
    }
    return table;
}

// The pointer refers into the table's own storage and holds only while the table lives and gets no
// further instances. Null means the reference names none of them; an undecidable one raises.
const CCIMInstance* InstanceTable::find(const CCIMObjectPath& reference) const
{
    const auto position = positionOf(instanceKeys(reference), reference.getClassName());
    return position ? &instances_[*position] : nullptr;
}

}  // namespace pelk
