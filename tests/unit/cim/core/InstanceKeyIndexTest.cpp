// The hashed lookups of the listings' joins find exactly what comparing
// every pair finds, in the same order.
#include "cim/core/InstanceKeyIndex.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pelk {
namespace {

// Paths that differ in the ways the comparison cares about: class or none,
// a key more or less, a value that only a careless joining of values would
// confuse, no keys at all, and repeats.
const std::vector<InstanceKeys> kPaths = {
    {.className = "cim_identity", .keys = {{"instanceid", "A"}}},
    {.className = "", .keys = {{"instanceid", "A"}}},
    {.className = "cim_identity", .keys = {{"instanceid", "B"}}},
    {.className = "cim_role", .keys = {{"instanceid", "A"}}},
    {.className = "cim_identity", .keys = {{"instanceid", "A"}, {"systemname", "S"}}},
    {.className = "cim_identity", .keys = {}},
    {.className = "cim_identity", .keys = {{"instanceid", "A"}}},
    {.className = "cim_account", .keys = {{"creationclassname", "CIM_Account"}, {"name", "1:2"}, {"x", ""}}},
    {.className = "cim_account", .keys = {{"creationclassname", "CIM_Account"}, {"name", "1:"}, {"x", "2"}}},
    {.className = "cim_account", .keys = {{"creationclassname", "CIM_Account"}, {"name", "1"}}},
    {.className = "", .keys = {{"name", "1"}}},
};

TEST(InstanceKeyIndexTest, LookupsAgreeWithComparingEveryPair)
{
    ReferenceIndex references;
    PathIndex paths;
    for (const InstanceKeys& keys : kPaths) {
        references.add(keys);
        paths.add(keys);
    }
    for (std::size_t probe = 0; probe < kPaths.size(); ++probe) {
        SCOPED_TRACE("probe " + std::to_string(probe));
        const InstanceKeys& keys = kPaths[probe];
        std::vector<std::size_t> naming;
        std::optional<std::size_t> named;
        for (std::size_t i = 0; i < kPaths.size(); ++i) {
            if (namesSameInstance(keys, kPaths[i])) {
                naming.push_back(i);
            }
            if (!named && namesSameInstance(kPaths[i], keys)) {
                named = i;
            }
        }
        EXPECT_EQ(references.naming(keys), naming);
        EXPECT_EQ(paths.namedBy(keys), named);
    }
}

}  // namespace
}  // namespace pelk
