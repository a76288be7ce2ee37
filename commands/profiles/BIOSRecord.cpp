// The output record of one BIOS element.
#include "commands/profiles/BIOSRecord.h"

#include "cim/core/DisplayFormatters.h"
#include "commands/profiles/BIOSAttributeRecord.h"
#include "commands/TextOutput.h"
#include "core/OutputResult.h"

#include <iostream>

namespace vantrel {

namespace {

// Builds the record of one BIOS element and writes it as JSON or as aligned text.
// makeBIOSDispatcher converts the element's values to text up front, with "N/A" for missing ones,
// so toJson and print read members and do not go back to the source. The attributes are held as
// ready JSON, which toJson copies out and print hands object by object to the attribute printer.
constexpr int kBIOSLabelWidth = 32;
const std::string kBIOSNotAvailable = "N/A";

// Each object gets its position in the vector as its number, counted from 0, so three attributes
// become 0, 1 and 2. No attributes give an empty array, not null.
Json::Value attributeObjects(const std::vector<pelk::BIOSAttributeInfo>& attributes)
{
    Json::Value array(Json::arrayValue);
    for (std::size_t i = 0; i < attributes.size(); ++i) {
        array.append(biosAttributeJson(attributes[i], static_cast<std::int32_t>(i)));
    }
    return array;
}

}  // namespace

void BIOS_Dispatcher::toJson(Json::Value& out) const
{
    setTextMembers(out, {{"@odata.context", odataContext},
                         {"@odata.etag", odataEtag},
                         {"@odata.id", odataId},
                         {"@odata.type", odataType},
                         {"Name", name},
                         {"BIOSName", biosName},
                         {"Manufacturer", manufacturer},
                         {"Version", version},
                         {"IsPrimaryBIOS", isPrimaryBIOS}});
    // Passing !empty() as the presence flag treats an empty list like a missing one here, while
    // print passes the real has flag.
    writeStringArray(out, "ListOfLanguages", listOfLanguages, !listOfLanguages.empty());
    // Assigned directly, so these keys are in the JSON whatever the text is, "N/A" included.
    out["CurrentLanguage"] = currentLanguage;
    out["LoadedStartingAddress"] = loadedStartingAddress;
    out["LoadedEndingAddress"] = loadedEndingAddress;
    out["LoadUtilityInformation"] = loadUtilityInformation;
    setTextMembers(out, {{"SoftwareElementState", softwareElementState},
                         {"SoftwareElementID", softwareElementID},
                         {"TargetOperatingSystem", targetOperatingSystem}});
    out["OtherTargetOperatingSystem"] = otherTargetOperatingSystem;
    out["BuildNumber"] = buildNumber;
    out["SerialNumber"] = serialNumber;
    out["CodeSet"] = codeSet;
    out["IdentificationCode"] = identificationCode;
    out["LanguageEdition"] = languageEdition;
    writeStringArray(out, "RegistryURIs", registryURIs, !registryURIs.empty());
    out["ReleaseDate"] = releaseDate;
    // An empty array is not null, so a record straight from makeBIOSDispatcher gets the key even
    // for an element without attributes.
    if (!biosAttributes.isNull()) {
        out["BIOSAttributes"] = biosAttributes;
    }
    out["InstanceNumber"] = instanceNumber;
}

void BIOS_Dispatcher::print(bool verbose) const
{
    std::cout << "\nBIOS Element Instance " << instanceNumber << "\n";
    printProperties({{"BIOS Name", biosName},
                     {"Manufacturer", manufacturer},
                     {"Version", version},
                     {"Is PrimaryBIOS", isPrimaryBIOS}},
                    kBIOSLabelWidth, verbose);
    printListProperty("List Of Languages", kBIOSLabelWidth, hasListOfLanguages, listOfLanguages, verbose);
    printProperties({{"Current Language", currentLanguage},
                     {"Loaded Starting Address", loadedStartingAddress},
                     {"Loaded Ending Address", loadedEndingAddress},
                     {"Load Utility Information", loadUtilityInformation},
                     {"Software Element State", softwareElementState},
                     {"Software Element ID", softwareElementID},
                     {"Target OperatingSystem", targetOperatingSystem},
                     {"Other Target Operating System", otherTargetOperatingSystem},
                     {"Build Number", buildNumber},
                     {"Serial Number", serialNumber},
                     {"Code Set", codeSet},
                     {"Identification Code", identificationCode},
                     {"Language Edition", languageEdition}},
                    kBIOSLabelWidth, verbose);
    printListProperty("Registry URIs", kBIOSLabelWidth, hasRegistryURIs, registryURIs, verbose);
    // A date of "N/A" is shown just in verbose output; a real date is shown in both forms.
    if (releaseDate != kBIOSNotAvailable || verbose) {
        std::cout << padRight("Release Date", kBIOSLabelWidth) << ": " << releaseDate << "\n";
    }
    // The type test is needed because the member may be the string "N/A", which JsonCpp does not
    // count as empty; without it the heading would be printed with no attributes below.
    if (biosAttributes.isArray() && !biosAttributes.empty()) {
        std::cout << "\nBIOS Attribute (s)   :\n";
        for (const Json::Value& attribute : biosAttributes) {
            printBIOSAttribute(attribute, verbose);
        }
    }
    // The lines end in "\n", which does not itself flush, so one flush here pushes out the whole
    // record.
    std::cout << std::flush;
}

BIOS_Dispatcher makeBIOSDispatcher(const pelk::BIOSElementInfo& info, std::int32_t instanceNumber)
{
    BIOS_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/BIOSCollection/BIOS", "#BIOS.v1_0_0.BIOS");
    // This is the fixed label of this kind of record; the element's own name goes to biosName.
    record.name = "BIOS";
    record.biosName = valueOrNA(info.Name);
    record.manufacturer = valueOrNA(info.Manufacturer);
    record.version = valueOrNA(info.Version);
    // The condition asks whether a value was read, not whether it is true, so a known false gets
    // its own text and just a missing value becomes "N/A".
    record.isPrimaryBIOS = info.PrimaryBIOS ? pelk::trueFalseToString(*info.PrimaryBIOS) : kBIOSNotAvailable;
    record.softwareElementState = valueOrNA(info.SoftwareElementStateText);
    record.softwareElementID = valueOrNA(info.SoftwareElementID);
    record.targetOperatingSystem = valueOrNA(info.TargetOperatingSystemText);
    record.currentLanguage = valueOrNA(info.CurrentLanguage);
    record.loadedStartingAddress = valueOrNA(info.LoadedStartingAddressText);
    record.loadedEndingAddress = valueOrNA(info.LoadedEndingAddressText);
    record.loadUtilityInformation = valueOrNA(info.LoadUtilityInformation);
    record.otherTargetOperatingSystem = valueOrNA(info.OtherTargetOS);
    record.buildNumber = valueOrNA(info.BuildNumber);
    record.serialNumber = valueOrNA(info.SerialNumber);
    record.codeSet = valueOrNA(info.CodeSet);
    record.identificationCode = valueOrNA(info.IdentificationCode);
    record.languageEdition = valueOrNA(info.LanguageEdition);
    record.releaseDate = info.ReleaseDate ? info.ReleaseDate->toDisplayString() : kBIOSNotAvailable;
    // These calls also set the has flags that print passes on as presence for the two lists.
    copyOptionalList(info.ListOfLanguages, record.listOfLanguages, record.hasListOfLanguages);
    copyOptionalList(info.RegistryURIs, record.registryURIs, record.hasRegistryURIs);
    // A missing attribute list is handled as an empty one, so the member is an array in either
    // case.
    record.biosAttributes = attributeObjects(info.attributes.value_or(std::vector<pelk::BIOSAttributeInfo>{}));
    return record;
}

// Differs from makeBIOSDispatcher for an empty list: it gives the string "N/A" where that gives an
// empty array. makeBIOSShowDispatcher overwrites the record's member with this result, so code
// reading biosAttributes must accept both kinds.
Json::Value biosAttributeArray(const std::vector<pelk::BIOSAttributeInfo>& attributes)
{
    return attributes.empty() ? Json::Value(kBIOSNotAvailable) : attributeObjects(attributes);
}

}  // namespace vantrel
