// Registered profiles over the desktop fixture: the records, the name
// normalisation and the advertised-profile question with its versions.
#include "cim/profiles/ProfileValueMaps.h"
#include "cim/profiles/RegisteredProfiles.h"

#include "PowerTestSupport.h"
#include "wsman/PelkError.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;

// The in-memory client answers in one namespace (the simulator and real
// controllers fall back to the interop one): the profiles move there.
Json::Value desktopProfiles()
{
    Json::Value root = desktopRoot();
    Json::Value& interop = root["namespaces"]["root/interop"];
    // The copy has to come before the removal: interop is a reference into this same tree, so
    // removing first would leave nothing to copy.
    root["namespaces"]["root/cimv2"]["CIM_RegisteredProfile"] = interop["CIM_RegisteredProfile"];
    interop.removeMember("CIM_RegisteredProfile");
    return root;
}

// Gives a reference into the caller's tree, so assigning to the result or appending to it changes
// root itself. It reads the namespace that desktopProfiles() fills, so root should come from
// there.
Json::Value& profiles(Json::Value& root) { return root["namespaces"]["root/cimv2"]["CIM_RegisteredProfile"]; }

// A fixture whose only profile has the given name and version.
std::unique_ptr<testing::InMemoryClient> oneProfile(const std::string& name, const std::string& version)
{
    Json::Value root = desktopProfiles();
    // Copied by value before the list is emptied below, so the one remaining profile keeps the
    // other properties of the fixture's first profile.
    Json::Value profile = profiles(root)[0];
    profile["RegisteredName"] = name;
    profile["RegisteredVersion"] = version;
    profiles(root) = Json::Value(Json::arrayValue);
    profiles(root).append(profile);
    return clientOf(root);
}

TEST(RegisteredProfilesTest, NamesNormaliseAsProfilesCompare)
{
    // Letters are lowered, spaces dropped and the word "profile" taken out until none is left:
    // "proprofilefile" loses its middle, becomes "profile" and then goes too. A tab stays, and so
    // does the non-ASCII capital, whose bytes are not lowered.
    const std::pair<const char*, const char*> cases[] = {
        {"Base Desktop and Mobile", "basedesktopandmobile"},
        {"Boot Control Profile", "bootcontrol"},
        {"proprofilefile", ""},
        {"  Profile profile  ", ""},
        {"Tab\there", "tab\there"},
        {"\xc3\x84rger", "\xc3\x84rger"},
    };
    for (const auto& [name, normal] : cases) {
        EXPECT_EQ(normalizeProfileName(name), normal) << name;
    }
}

TEST(RegisteredProfilesTest, AdvertisedProfilesMatchByNameAndExactVersion)
{
    auto desktop = clientOf(desktopProfiles());
    // An empty version matches whatever version is registered.
    EXPECT_TRUE(isProfileRegistered(desktop.get(), "basedesktopandmobile", ""));
    EXPECT_TRUE(isProfileRegistered(desktop.get(), "BaseDesktopAndMobile", "1.0.0"));
    // The asked name has its letter case ignored but keeps its spaces, while the registered name
    // has lost them, so the two differ.
    EXPECT_FALSE(isProfileRegistered(desktop.get(), "base desktop and mobile", ""));
    EXPECT_FALSE(isProfileRegistered(desktop.get(), "basedesktopandmobile", "1.0"));
    // The registered name normalises to nothing, which is what the empty question matches.
    EXPECT_TRUE(isProfileRegistered(oneProfile("Profile profile", "1").get(), "", ""));
    // The trailing blank of the registered version counts: versions are compared whole and
    // untrimmed.
    EXPECT_FALSE(isProfileRegistered(oneProfile("CPU", "1.0.0 ").get(), "cpu", "1.0.0"));

    Json::Value root = desktopProfiles();
    profiles(root) = Json::Value(Json::arrayValue);
    EXPECT_FALSE(isProfileRegistered(clientOf(root).get(), "cpu", ""));
    auto refusing = clientOf(desktopProfiles());
    refusing->addFault("CIM_RegisteredProfile", "Enumerate");
    EXPECT_THROW(isProfileRegistered(refusing.get(), "cpu", ""), ECIMError) << "a refusal is no answer";
}

TEST(RegisteredProfilesTest, RecordsCarryTheTextsOfTheirCodes)
{
    Json::Value root = desktopProfiles();
    profiles(root)[0]["AdvertiseTypes"] = Json::Value(Json::arrayValue);
    // Code 5 has no text but still yields an empty entry, so texts and codes stay aligned by
    // position.
    for (int code : {2, 3, 4, 5}) {
        profiles(root)[0]["AdvertiseTypes"].append(code);
    }
    profiles(root)[1].removeMember("AdvertiseTypes");
    auto records = collectRegisteredProfiles(clientOf(root).get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), profiles(root).size());
    EXPECT_EQ(records->front().RegisteredOrganizationText, "DMTF");
    EXPECT_EQ(records->front().AdvertiseTypesTexts,
              (std::vector<std::string>{"Not Advertised", "SLP", "WS-Identify", ""}));
    // A missing property leaves the list of texts unset, which differs from a present list with
    // empty entries.
    EXPECT_FALSE((*records)[1].AdvertiseTypesTexts.has_value());

    EXPECT_EQ(specificationTypeText(2), "Profile");
    EXPECT_EQ(specificationTypeText(3), "");
    EXPECT_EQ(registeredOrganizationToString(0), "");
    EXPECT_EQ(registeredOrganizationToString(21), "The Green Grid");
    EXPECT_EQ(registeredOrganizationToString(32768), "DMTF Reserved");

    auto refusing = clientOf(desktopProfiles());
    refusing->addFault("CIM_RegisteredProfile", "Enumerate");
    // The same fault that makes isProfileRegistered throw comes back here as an empty optional.
    EXPECT_FALSE(collectRegisteredProfiles(refusing.get()).has_value());
}

}  // namespace
}  // namespace pelk
