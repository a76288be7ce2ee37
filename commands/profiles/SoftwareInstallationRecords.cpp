// The output records of the installation service and its capabilities.
#include "commands/profiles/SoftwareInstallationRecords.h"

#include "commands/TextOutput.h"

#include <iostream>

namespace vantrel {

namespace {

// The capabilities' rows are wider than the other records'.
constexpr int kCapabilitiesLabelWidth = 33;

// Unpacks an optional list for printListProperty at the capabilities' label width. The presence
// flag is passed separately because value_or gives an empty vector for an unreported list, which
// would look the same as a reported list with no entries.
void printCapabilitiesList(const char* label, const OptionalList& list, bool verbose)
{
    printListProperty(label, kCapabilitiesLabelWidth, list.has_value(), list.value_or(std::vector<std::string>{}),
                      verbose);
}

}  // namespace

// The field systemCreationClassName goes out under the key "SystemNameCreationName", so the member
// and the JSON key differ; the text row in print follows the key's wording. The remaining keys
// match their fields.
void SoftwareInstallation_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"ElementName", elementName},
                         {"CreationClassName", creationClassName},
                         {"SystemNameCreationName", systemCreationClassName},
                         {"SystemName", systemName}});
}

// Shows the same five values as toJson, under a title that carries the instance number given to
// setIdentity.
void SoftwareInstallation_Dispatcher::print(bool verbose) const
{
    std::cout << "\nSoftware Installation Service Instance " << instanceNumber << "\n";
    printProperties({{"Name", name},
                     {"ElementName", elementName},
                     {"Creation Class Name", creationClassName},
                     {"System Name Creation Name", systemCreationClassName},
                     {"System Name", systemName}},
                    kRecordLabelWidth, verbose);
}

// Sets the identity and every text field, so the record is ready for either writer. The name is a
// fixed text; the other four values come from the info through valueOrNA.
SoftwareInstallation_Dispatcher makeSoftwareInstallationDispatcher(const pelk::SoftwareInstallationServiceInfo& info,
                                                                   std::int32_t instanceNumber)
{
    SoftwareInstallation_Dispatcher record;
    record.setIdentity(instanceNumber, "/DASH/v1/SoftwareInstallationCollection/SoftwareInstallation",
                       "#SoftwareInstallation.v1_0_0.SoftwareInstallation");
    record.name = "SoftwareInstallationService";
    record.elementName = valueOrNA(info.ElementName);
    record.creationClassName = valueOrNA(info.CreationClassName);
    record.systemCreationClassName = valueOrNA(info.SystemCreationClassName);
    record.systemName = valueOrNA(info.SystemName);
    return record;
}

// The lists are handed over as optionals, not unpacked as in print, so writeOptionalList itself
// sees whether each one was reported.
void SoftwareInstallationServiceCapabilities_Dispatcher::toJson(Json::Value& out) const
{
    writeIdentity(out);
    setTextMembers(out, {{"Name", name},
                         {"InstanceID", instanceId},
                         {"ElementName", elementName},
                         {"CanAddToCollection", canAddToCollection}});
    writeOptionalList(out, "SupportedURISchemes", supportedURISchemes);
    writeOptionalList(out, "SupportedInstallOptions", supportedInstallOptions);
    writeOptionalList(out, "SupportedAsynchronousActions", supportedAsynchronousActions);
    writeOptionalList(out, "SupportedExtendedResourceTypes", supportedExtendedResourceTypes);
}

// Rows follow the alphabetical order of their labels, first the single values and then the lists,
// so the order differs from the one in toJson. The fixed name is left out of the text.
void SoftwareInstallationServiceCapabilities_Dispatcher::print(bool verbose) const
{
    std::cout << "\nSoftware Installation Service Capabilities Instance " << instanceNumber << "\n";
    printProperties({{"CanAddToCollection", canAddToCollection},
                     {"Element Name", elementName},
                     {"Instance ID", instanceId}},
                    kCapabilitiesLabelWidth, verbose);
    printCapabilitiesList("Supported Asynchronous Actions", supportedAsynchronousActions, verbose);
    // This label is 33 characters long, exactly kCapabilitiesLabelWidth. A longer label would need
    // a larger constant, which all rows of this record share.
    printCapabilitiesList("Supported Extended Resource Types", supportedExtendedResourceTypes, verbose);
    printCapabilitiesList("Supported Install Options", supportedInstallOptions, verbose);
    printCapabilitiesList("Supported URI Schemes", supportedURISchemes, verbose);
}

// Joins the info of one capabilities instance with its number. Nothing is looked up here: the
// texts and lists are taken from the info as they are.
SoftwareInstallationServiceCapabilities_Dispatcher makeSoftwareInstallationServiceCapabilitiesDispatcher(
    const pelk::SoftwareInstallationServiceCapabilitiesInfo& info, std::int32_t instanceNumber)
{
    SoftwareInstallationServiceCapabilities_Dispatcher record;
    record.setIdentity(instanceNumber,
                       "/DASH/v1/SoftwareInstallationServiceCapabilitiesCollection/"
                       "SoftwareInstallationServiceCapabilities",
                       "#SoftwareInstallationServiceCapabilities.v1_0_0.SoftwareInstallationServiceCapabilities");
    record.name = "SoftwareInstallationServiceCapabilities";
    record.instanceId = valueOrNA(info.InstanceID);
    record.elementName = valueOrNA(info.ElementName);
    // The outer test asks whether a value was reported, the inner one what it is: unset gives
    // "N/A", true gives "Yes", false gives "No". The outer test must come first, because reading
    // an empty optional is undefined.
    record.canAddToCollection = info.CanAddToCollection ? (*info.CanAddToCollection ? "Yes" : "No") : "N/A";
    // The lists are copied as optionals and bypass valueOrNA, so an unreported list stays unset
    // instead of turning into a list that holds a placeholder text.
    record.supportedURISchemes = info.SupportedURISchemesTexts;
    record.supportedInstallOptions = info.SupportedInstallOptionsTexts;
    record.supportedAsynchronousActions = info.SupportedAsynchronousActionsTexts;
    record.supportedExtendedResourceTypes = info.SupportedExtendedResourceTypesTexts;
    return record;
}

}  // namespace vantrel
