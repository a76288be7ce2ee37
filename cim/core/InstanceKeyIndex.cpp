// Bucketing paths by class and key values, and the two lookups built on it.
#include "cim/core/InstanceKeyIndex.h"

#include <algorithm>
#include <iterator>

namespace pelk {

namespace {

std::vector<std::string> keyNames(const InstanceKeys& keys)
{
    std::vector<std::string> names;
    names.reserve(keys.keys.size());
    for (const auto& entry : keys.keys) {
        names.push_back(entry.first);
    }
    return names;
}

// The values of `names` in `keys`, each with its length so that no two
// different lists give the same text; none when a name is missing.
std::optional<std::string> valuesOf(const InstanceKeys& keys, const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names) {
        auto found = keys.keys.find(name);
        if (found == keys.keys.end()) {
            return std::nullopt;
        }
        text += std::to_string(found->second.size());
        text += ':';
        text += found->second;
    }
    return text;
}

// The class goes first, ended by a character no class name holds.
std::string classAndValues(const std::string& className, const std::string& values)
{
    return className + '\n' + values;
}

const std::vector<std::size_t>* bucket(const std::unordered_map<std::string, std::vector<std::size_t>>& buckets,
                                       const std::string& key)
{
    auto found = buckets.find(key);
    return found == buckets.end() ? nullptr : &found->second;
}

}  // namespace

void KeyBuckets::add(std::size_t position, const std::string& className, const std::string& values)
{
    anyClass_[values].push_back(position);
    byClass_[classAndValues(className, values)].push_back(position);
}

std::vector<std::size_t> KeyBuckets::find(const std::string& className, const std::string& values) const
{
    if (className.empty()) {
        const auto* all = bucket(anyClass_, values);
        return all ? *all : std::vector<std::size_t>{};
    }
    const auto* same = bucket(byClass_, classAndValues(className, values));
    const auto* unnamed = bucket(byClass_, classAndValues("", values));
    std::vector<std::size_t> positions;
    if (same && unnamed) {
        std::merge(same->begin(), same->end(), unnamed->begin(), unnamed->end(), std::back_inserter(positions));
    } else if (same || unnamed) {
        positions = same ? *same : *unnamed;
    }
    return positions;
}

void ReferenceIndex::add(InstanceKeys reference) { references_.push_back(std::move(reference)); }

std::vector<std::size_t> ReferenceIndex::naming(const InstanceKeys& path) const
{
    const std::vector<std::string> names = keyNames(path);
    if (names.empty()) {
        // An instance known by its properties alone: rare enough (a system
        // whose references carry no keys) to try every reference.
        std::vector<std::size_t> positions;
        for (std::size_t i = 0; i < references_.size(); ++i) {
            if (namesSameInstance(path, references_[i])) {
                positions.push_back(i);
            }
        }
        return positions;
    }
    auto [group, added] = byKeyNames_.try_emplace(names);
    if (added) {
        for (std::size_t i = 0; i < references_.size(); ++i) {
            if (auto values = valuesOf(references_[i], names)) {
                group->second.add(i, references_[i].className, *values);
            }
        }
    }
    std::vector<std::size_t> positions;
    for (std::size_t i : group->second.find(path.className, *valuesOf(path, names))) {
        if (namesSameInstance(path, references_[i])) {
            positions.push_back(i);
        }
    }
    return positions;
}

void PathIndex::add(InstanceKeys path)
{
    const std::size_t position = paths_.size();
    const std::vector<std::string> names = keyNames(path);
    if (!names.empty()) {
        byKeyNames_[names].add(position, path.className, *valuesOf(path, names));
    } else {
        keyless_.push_back(position);
    }
    paths_.push_back(std::move(path));
}

PathIndex::Named PathIndex::named(const InstanceKeys& reference) const
{
    std::optional<std::size_t> found;
    for (const auto& [names, buckets] : byKeyNames_) {
        const auto values = valuesOf(reference, names);
        if (!values) {
            continue;
        }
        for (std::size_t i : buckets.find(reference.className, *values)) {
            if (!namesSameInstance(paths_[i], reference)) {
                continue;
            }
            // Keys two listed instances both match tell neither for certain.
            if (found) {
                return {std::nullopt, true};
            }
            found = i;
        }
    }
    return found ? Named{found} : namedByProperties(reference);
}

PathIndex::Named PathIndex::namedByProperties(const InstanceKeys& reference) const
{
    std::optional<std::size_t> found;
    for (std::size_t i : keyless_) {
        if (!namesSameInstance(paths_[i], reference)) {
            continue;
        }
        // Two instances that both hold the reference's keys: it names
        // neither for certain.
        if (found) {
            return {std::nullopt, true};
        }
        found = i;
    }
    return {found};
}

}  // namespace pelk
