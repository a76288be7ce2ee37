// The output record of one registered profile.
#include "commands/profiles/RegisteredProfileRecord.h"

#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

// Turns the info of one registered profile into a record and writes that record as JSON or as
// text. The make function has to fill the record first, because both writers only read its fields.
// Single values pass through valueOrNA on the way in. The lists stay optional, so whether a list
// was reported is still known when it is written.
void RegisteredProfile_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"InstanceID", instanceId},
                         {"RegisteredName", registeredName},
                         {"RegisteredOrganization", registeredOrganization},
                         {"RegisteredVersion", registeredVersion},
                         {"OtherRegisteredOrganization", otherRegisteredOrganization}});
    writeOptionalList(out, "AdvertiseTypes", advertiseTypes);
    writeOptionalList(out, "AdvertiseTypeDescriptions", advertiseTypeDescriptions);
    writeOptionalList(out, "ImplementedFeatures", implementedFeatures);
}

// The text block is shorter than the JSON: Name, OtherRegisteredOrganization and
// AdvertiseTypeDescriptions appear in toJson alone.
void RegisteredProfile_Dispatcher::print(bool verbose) const
{
    constexpr int kLabelWidth = 28;
    std::cout << "\nRegistered Profile Instance " << instanceNumber << "\n";
    printProperties({{"Registered Name", registeredName},
                     {"Registered Organization", registeredOrganization},
                     {"Registered Version", registeredVersion},
                     {"Instance ID", instanceId}},
                    kLabelWidth, verbose);
    // has_value() goes along with the values because value_or turns an unreported list into an
    // empty one; without the flag printListProperty could not tell the two apart.
    printListProperty("Implemented Features", kLabelWidth, implementedFeatures.has_value(),
                      implementedFeatures.value_or(std::vector<std::string>{}), verbose);
    printListProperty("Advertise Types", kLabelWidth, advertiseTypes.has_value(),
                      advertiseTypes.value_or(std::vector<std::string>{}), verbose);
}

RegisteredProfile_Dispatcher makeRegisteredProfileDispatcher(const pelk::RegisteredProfileInfo& info,
                                                             std::int32_t instanceNumber)
{
    RegisteredProfile_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/RegisteredProfileCollection/RegisteredProfile",
                       "#RegisteredProfile.v1_0_0.RegisteredProfile");
    record.name = "RegisteredProfile";
    record.instanceId = valueOrNA(info.InstanceID);
    record.registeredName = valueOrNA(info.RegisteredName);
    record.registeredOrganization = valueOrNA(info.RegisteredOrganizationText);
    record.registeredVersion = valueOrNA(info.RegisteredVersion);
    record.otherRegisteredOrganization = valueOrNA(info.OtherRegisteredOrganization);
    // Runs after the organization text is set, since it tests that text. "Other" with a reported
    // name "Example Org" becomes "Example Org"; "Other" without a reported name stays "Other".
    // otherRegisteredOrganization keeps its own value either way, so JSON readers can still see
    // it.
    if (record.registeredOrganization == "Other" && info.OtherRegisteredOrganization) {
        record.registeredOrganization = *info.OtherRegisteredOrganization;
    }
    record.advertiseTypes = info.AdvertiseTypesTexts;
    record.advertiseTypeDescriptions = info.AdvertiseTypeDescriptions;
    record.implementedFeatures = info.ImplementedFeatures;
    return record;
}

}  // namespace vantrel
