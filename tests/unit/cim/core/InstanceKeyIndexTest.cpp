// The hashed lookups of the listings' joins find exactly what comparing
// every pair finds, in the same order; a reference several paths answer
// names none of them.
#include "cim/core/InstanceKeyIndex.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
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
        std::vector<std::size_t> named;
        for (std::size_t i = 0; i < kPaths.size(); ++i) {
            if (namesSameInstance(keys, kPaths[i])) {
                naming.push_back(i);
            }
            if (namesSameInstance(kPaths[i], keys)) {
                named.push_back(i);
            }
        }
        EXPECT_EQ(references.naming(keys), naming);
        EXPECT_EQ(paths.namedBy(keys), named.size() == 1 ? std::optional(named.front()) : std::nullopt);
        EXPECT_EQ(paths.named(keys).several, named.size() > 1);
    }
}

CCIMObjectPath pathOf(const std::string& className, const std::map<std::string, std::string>& keys)
{
    std::map<std::string, CCIMData> data;
    for (const auto& [name, value] : keys) {
        data.emplace(name, CCIMData::fromString(value));
    }
    return CCIMObjectPath("", className, data);
}

// Items whose own references carry the namespace alone are known by their
// properties: a reference names one only by keys those properties hold, and
// only when no other item holds them too; the namespace alone names none.
TEST(InstanceKeyIndexTest, AReferenceNamesOnlyTheInstanceItsKeysName)
{
    const std::map<std::string, std::string> ns = {{"__cimnamespace", "root/cimv2"}};
    const InstanceKeys keyless = instanceKeys(pathOf("CIM_Privilege", ns));
    EXPECT_FALSE(namesAnInstance(keyless));
    EXPECT_THROW(namedInstancePath(pathOf("CIM_Privilege", ns)), EReferenceNamesNoInstance);
    InstanceKeys first = keyless;
    first.properties = {{"instanceid", "P1"}, {"elementname", "Admin"}};
    InstanceKeys second = keyless;
    second.properties = {{"instanceid", "P2"}, {"elementname", "Admin"}};
    const InstanceKeys toFirst = instanceKeys(pathOf("CIM_Privilege", {{"__cimnamespace", "x"}, {"InstanceID", "P1"}}));
    const InstanceKeys toSecond = instanceKeys(pathOf("CIM_Privilege", {{"InstanceID", "P2"}}));
    const InstanceKeys toBoth = instanceKeys(pathOf("CIM_Privilege", {{"ElementName", "Admin"}}));
    const InstanceKeys toNone = instanceKeys(pathOf("CIM_Privilege", {{"InstanceID", "P3"}}));
    const InstanceKeys toRole = instanceKeys(pathOf("CIM_Role", {{"InstanceID", "P1"}}));

    PathIndex paths;
    paths.add(first);
    paths.add(second);
    EXPECT_EQ(paths.namedBy(toFirst), 0u);
    EXPECT_EQ(paths.namedBy(toSecond), 1u);
    EXPECT_EQ(paths.namedBy(toBoth), std::nullopt);
    EXPECT_TRUE(paths.named(toBoth).several);
    EXPECT_EQ(paths.namedBy(toNone), std::nullopt);
    EXPECT_FALSE(paths.named(toNone).several);
    EXPECT_EQ(paths.namedBy(toRole), std::nullopt);
    EXPECT_EQ(paths.namedBy(keyless), std::nullopt);

    ReferenceIndex references;
    for (const InstanceKeys& reference : {toFirst, keyless, toSecond, toRole}) {
        references.add(reference);
    }
    EXPECT_EQ(references.naming(first), std::vector<std::size_t>{0});
    EXPECT_EQ(references.naming(second), std::vector<std::size_t>{2});
    // A keyed path ignores the namespace on either side.
    EXPECT_EQ(references.naming(instanceKeys(pathOf("CIM_Privilege", {{"InstanceID", "P1"}}))),
              std::vector<std::size_t>{0});
}

}  // namespace
}  // namespace pelk
