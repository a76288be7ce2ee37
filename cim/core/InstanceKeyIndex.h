// Hash lookup of the paths that name one another, for the joins of a
// listing: a reference is found among thousands of enumerated paths in a
// few steps, where trying every pair grows with the square of the listing.
#pragma once

#include "cim/core/SameInstance.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pelk {

// Positions bucketed by class and by the values of one set of key names.
class KeyBuckets {
public:
    void add(std::size_t position, const std::string& className, const std::string& values);
    // The positions whose class matches `className` (an empty class on
    // either side matches any) and whose values are `values`, ascending.
    std::vector<std::size_t> find(const std::string& className, const std::string& values) const;

private:
    std::unordered_map<std::string, std::vector<std::size_t>> anyClass_;
    std::unordered_map<std::string, std::vector<std::size_t>> byClass_;
};

// References (the ends of association instances), looked up by the
// instance they name. Not safe for concurrent lookups: a lookup builds the
// buckets for its key names the first time they are asked for.
class ReferenceIndex {
public:
    // The next position is the number of references added before.
    void add(InstanceKeys reference);
    // The positions of the references that name the instance `path` stands
    // for (namesSameInstance), ascending.
    std::vector<std::size_t> naming(const InstanceKeys& path) const;
    const std::vector<InstanceKeys>& references() const { return references_; }

private:
    std::vector<InstanceKeys> references_;
    mutable std::map<std::vector<std::string>, KeyBuckets> byKeyNames_;
};

// Paths of enumerated instances, looked up by a reference that names one.
class PathIndex {
public:
    // The next position is the number of paths added before. A path without
    // keys is found by its properties (namesSameInstance), if it has any.
    void add(InstanceKeys path);
    // What a reference names among the paths: the one position, or none,
    // with `several` telling more than one named from none named.
    struct Named {
        std::optional<std::size_t> position;
        bool several = false;
    };

    // The one position whose path `reference` names (namesSameInstance);
    // else the one path without keys whose properties hold the reference's
    // keys; none when no path is named, or more than one path with keys, or
    // more than one path without.
    std::optional<std::size_t> namedBy(const InstanceKeys& reference) const { return named(reference).position; }
    // The same, telling several paths named from none.
    Named named(const InstanceKeys& reference) const;

private:
    Named namedByProperties(const InstanceKeys& reference) const;

    std::vector<InstanceKeys> paths_;
    std::vector<std::size_t> keyless_;
    std::map<std::vector<std::string>, KeyBuckets> byKeyNames_;
};

}  // namespace pelk
