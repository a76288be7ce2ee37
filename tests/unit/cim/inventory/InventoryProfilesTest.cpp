// The profile-name key and the set of advertised names.
#include "cim/inventory/InventoryProfiles.h"

#include <gtest/gtest.h>

#include <string>

namespace pelk {
namespace {

// An input and the key it must be reduced to; two names select the same profile when their keys
// are equal.
struct ProfileNameCase {
    const char* name;
    std::string input;
    std::string key;
};

TEST(InventoryProfilesTest, NormalisedNames)
{
    // Letters are lowered, white space at the ends is dropped and each run inside becomes one
    // blank, so a tab and a double blank give the same key. Only ASCII letters change: the C of
    // "Caf" is lowered, the bytes C3 89 are not.
    const ProfileNameCase cases[] = {
        {.name = "plain", .input = "Fan", .key = "fan"},
        {.name = "capitals, leading blank, tab inside",
         .input = " BASE DESKTOP\tAND  MOBILE",
         .key = "base desktop and mobile"},
        {.name = "trailing white space of every kind", .input = "CPU \t\n\v\f\r", .key = "cpu"},
        {.name = "only white space", .input = " \t ", .key = ""},
        {.name = "empty", .input = "", .key = ""},
        {.name = "bytes above 0x7f unchanged", .input = "Caf\xC3\x89 \xC3\x89", .key = "caf\xC3\x89 \xC3\x89"},
        {.name = "punctuation and digits kept", .input = "Wi-Fi Port 1.0.0", .key = "wi-fi port 1.0.0"},
    };
    for (const ProfileNameCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(normaliseProfileName(row.input), row.key);
    }
}

TEST(InventoryProfilesTest, NameSetSkipsMissingAndEmptyNamesAndCollapsesDuplicates)
{
    // Entry 3 is left without a name. Entries 0 and 1 share the key "fan" and entry 2 shrinks to
    // an empty key, so five profiles give two names.
    std::vector<RegisteredProfileInfo> profiles(5);
    profiles[0].RegisteredName = "Fan";
    profiles[1].RegisteredName = " FAN ";
    profiles[2].RegisteredName = "   ";
    profiles[4].RegisteredName = "Power Supply";
    const auto names = buildProfileNameSet(profiles);
    EXPECT_EQ(names, (std::unordered_set<std::string>{"fan", "power supply"}));
}

TEST(InventoryProfilesTest, TableNamesEveryCollectorButTheFixedOnes)
{
    // One flag per collector. The size is written out, so it has to follow when collectors are
    // added.
    std::vector<bool> named(44, false);
    for (const InventoryProfileRow& row : inventoryProfileTable()) {
        for (const std::size_t index : row.collectors) {
            // Checked before the flag is set, because an index past the end would write outside
            // the vector.
            ASSERT_LT(index, named.size()) << row.registeredName;
            named[index] = true;
        }
    }
    for (std::size_t index = 0; index < named.size(); ++index) {
        // The comparison works both ways: a row that names one of these three fails the test, and
        // so does any other collector that no row names.
        const bool fixed = index == 0 || index == 28 || index == 42;
        EXPECT_EQ(named[index], !fixed) << "collector " << index;
    }
}

}  // namespace
}  // namespace pelk
