// The output record of one software identity.
#include "commands/profiles/SoftwareRecord.h"

#include "commands/TextFieldPrinting.h"
#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// Builds the record of one software identity and writes it as JSON or as text.
// makeSoftwareDispatcher fills the fields, widening the 16-bit version numbers and copying the
// lists as optionals. print writes a title and leaves the rest to printRows, which other callers
// can use without the title. Whether an empty list counts as reported is chosen by the caller of
// printRows and passed down to each list row.
std::optional<std::uint64_t> widened(const std::optional<std::uint16_t>& count)
{
    // Without this test an unreported number would be read from an empty optional. Unset stays
    // unset, a reported 0 stays 0, and 65535 fits the wider type unchanged.
    if (!count) {
        return std::nullopt;
    }
    return *count;
}

void printSoftwareList(const char* label, const OptionalList& list, bool verbose, bool emptyListIsAbsent)
{
    // An empty list that was reported counts as present when emptyListIsAbsent is false and as
    // absent when it is true. A list with entries is present in both cases, and an unset one is
    // absent in both. has_value() is tested first because list-> needs a value.
    const bool present = list.has_value() && !(emptyListIsAbsent && list->empty());
    printListProperty(label, kRecordLabelWidth, present, list.value_or(std::vector<std::string>{}), verbose);
}

}  // namespace

void Software_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"InstanceID", instanceId},
                         {"ElementName", elementName},
                         {"IsEntity", isEntity},
                         {"VersionString", versionString},
                         {"Manufacturer", manufacturer}});
    writeOptionalCount(out, "MajorVersion", majorVersion);
    writeOptionalCount(out, "MinorVersion", minorVersion);
    writeOptionalCount(out, "RevisionNumber", revisionNumber);
    writeOptionalCount(out, "BuildNumber", buildNumber);
    writeOptionalList(out, "TargetedOperatingSystems", targetedOperatingSystems);
    writeOptionalList(out, "IdentityInfoType", identityInfoType);
    writeOptionalList(out, "IdentityInfoValue", identityInfoValue);
    writeOptionalList(out, "OperationalStatus", operationalStatus);
    writeOptionalList(out, "SoftwareClassifications", softwareClassifications);
}

// Passes false, so a list that was reported with no entries still counts as present in the normal
// show output.
void Software_Dispatcher::print(bool verbose) const
{
    std::cout << "\nSoftware Instance " << instanceNumber << "\n";
    printRows(verbose, false);
}

// Writes neither a title nor the instance number, so a caller can put its own heading above the
// rows. The fixed name appears in the JSON only.
void Software_Dispatcher::printRows(bool verbose, bool emptyListIsAbsent) const
{
    printProperties({{"Instance ID", instanceId},
                     {"Element Name", elementName},
                     {"Is Entity", isEntity},
                     {"Version String", versionString},
                     {"Manufacturer", manufacturer}},
                    kRecordLabelWidth, verbose);
    printUintField("Major Version", kRecordLabelWidth, majorVersion, verbose);
    printUintField("Minor Version", kRecordLabelWidth, minorVersion, verbose);
    printUintField("Revision Number", kRecordLabelWidth, revisionNumber, verbose);
    printUintField("Build Number", kRecordLabelWidth, buildNumber, verbose);
    printSoftwareList("Targeted Operating Systems", targetedOperatingSystems, verbose, emptyListIsAbsent);
    printSoftwareList("IdentityInfo Type", identityInfoType, verbose, emptyListIsAbsent);
    printSoftwareList("IdentityInfo Value", identityInfoValue, verbose, emptyListIsAbsent);
    printSoftwareList("Operational Status", operationalStatus, verbose, emptyListIsAbsent);
    printSoftwareList("Software Classifications", softwareClassifications, verbose, emptyListIsAbsent);
}

// Fills everything the two writers read. The instance number matters to print and to the identity,
// not to printRows.
Software_Dispatcher makeSoftwareDispatcher(const pelk::SoftwareRecord& record, std::int32_t instanceNumber)
{
    Software_Dispatcher output;
    output.setIdentity(instanceNumber, "/DASH/v1/SoftwareCollection/Software", "#Software.v1_0_0.Software");
    output.name = "Software";
    output.instanceId = valueOrNA(record.InstanceID);
    output.elementName = valueOrNA(record.ElementName);
    output.isEntity = valueOrNA(record.IsEntityText);
    output.versionString = valueOrNA(record.VersionString);
    output.manufacturer = valueOrNA(record.Manufacturer);
    // The record keeps 64-bit counts because writeOptionalCount and printUintField are given these
    // fields directly; widened carries an unreported number over as unset.
    output.majorVersion = widened(record.MajorVersion);
    output.minorVersion = widened(record.MinorVersion);
    output.revisionNumber = widened(record.RevisionNumber);
    output.buildNumber = widened(record.BuildNumber);
    output.targetedOperatingSystems = record.TargetOperatingSystems;
    output.identityInfoType = record.IdentityInfoType;
    output.identityInfoValue = record.IdentityInfoValue;
    output.operationalStatus = record.OperationalStatusTexts;
    output.softwareClassifications = record.ClassificationsTexts;
    return output;
}

}  // namespace vantrel
