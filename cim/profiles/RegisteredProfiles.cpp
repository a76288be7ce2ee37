// Registered profiles: records and the advertised-profile question.
#include "cim/profiles/RegisteredProfiles.h"

#include <algorithm>
#include <cstddef>

namespace pelk {

namespace {

// Answers whether a profile is advertised by walking the instances and normalising each registered
// name, while the listing turns the same class into records. Only the system's names are
// normalised, so callers of isProfileRegistered must pass `name` through normalizeProfileName
// first. Case folding is limited to A to Z and ignores the locale.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equalsAsciiIgnoringCase(const std::string& left, const std::string& right)
{
    return left.size() == right.size() &&
           std::equal(left.begin(), left.end(), right.begin(),
                      [](char a, char b) { return asciiLower(a) == asciiLower(b); });
}

}  // namespace

RegisteredProfileInfo makeRegisteredProfileInfo(const CIM_RegisteredProfileSnapshot& snapshot)
{
    RegisteredProfileInfo info;
    static_cast<CIM_RegisteredProfileSnapshot&>(info) = snapshot;
    return info;
}

std::optional<std::vector<RegisteredProfileInfo>> collectRegisteredProfiles(IClient* client)
{
    return collectClassRecords<CIM_RegisteredProfile>(client, [](const CIMEnumerationCursor& cursor) {
        return makeRegisteredProfileInfo(getRegisteredProfile(cursor).snapshot());
    });
}

std::string normalizeProfileName(std::string name)
{
    // Lower case and blank removal come first, so that "Profile" and even "pro file" are found by
    // the search below.
    std::transform(name.begin(), name.end(), name.begin(), asciiLower);
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    constexpr std::size_t kWordLength = 7;
    // Searches from the start again because a removal can join a new match: "proprofilefile"
    // becomes "profile", then empty.
    for (auto at = name.find("profile"); at != std::string::npos; at = name.find("profile")) {
        name.erase(at, kWordLength);
    }
    return name;
}

bool isProfileRegistered(IClient* client, const std::string& name, const std::string& version)
{
    // A refused enumeration raises: "not advertised" is an answer, not a failure.
    const CCIMObjectPath path(client->getNamespace(), CIM_RegisteredProfile::cimClassName);
    for (CIMEnumerationCursor cursor(client->enumerateInstances(path, 0, {}), client, {}); !cursor.isEnd();
         cursor.next()) {
        CIM_RegisteredProfile profile = getRegisteredProfile(cursor);
        // The left side holds no blanks, so a `name` of "boot control" could not match.
        if (!equalsAsciiIgnoringCase(normalizeProfileName(profile.getStringProperty("RegisteredName")), name)) {
            continue;
        }
        // A matching name at another version does not end the walk; a later instance may carry the
        // wanted version.
        if (version.empty() || profile.getStringProperty("RegisteredVersion") == version) {
            return true;
        }
    }
    return false;
}

}  // namespace pelk
