// Installation service records and the walk from software to its service.
#include "cim/services/SoftwareInstallation.h"

#include "cim/core/Associations.h"
#include "cim/core/CIMClassPattern.h"

namespace pelk {

namespace {

// Builds display records of software installation services and their capabilities, and tells
// whether a piece of software can be updated. The listing functions turn each enumerated object
// into a snapshot and pass it to a make function, which adds or copies the fields for display. The
// update check follows two associations in turn, from the software to a service affecting it and
// from that service to its capabilities, and succeeds when both steps find something.
const Association kAffectingInstallationServices{"CIM_ServiceAffectsElement", "CIM_SoftwareInstallationService",
                                                 "AffectedElement", "AffectingElement"};
// Walked from the service, which stands in the ManagedElement role.
const Association kInstallationCapabilities{"CIM_ElementCapabilities",
                                            "CIM_SoftwareInstallationServiceCapabilities", "ManagedElement",
                                            "Capabilities"};

// Keeps three states apart: an unset flag stays without a text instead of reading as "False".
std::optional<std::string> trueFalseText(const std::optional<bool>& flag)
{
    if (!flag) {
        return std::nullopt;
    }
    return *flag ? "True" : "False";
}

}  // namespace

SoftwareInstallationServiceInfo makeSoftwareInstallationServiceInfo(
    const CIM_SoftwareInstallationServiceSnapshot& snapshot)
{
    SoftwareInstallationServiceInfo info;
    // Assigns the whole base part at once, so a field added to the snapshot is carried over
    // without a change here.
    static_cast<CIM_SoftwareInstallationServiceSnapshot&>(info) = snapshot;
    info.StartedText = trueFalseText(snapshot.Started);
    return info;
}

SoftwareInstallationServiceCapabilitiesInfo makeSoftwareInstallationServiceCapabilitiesInfo(
    const CIM_SoftwareInstallationServiceCapabilitiesSnapshot& snapshot)
{
    // Copied field by field, unlike the service record above: a field added to the snapshot does
    // not reach the record until a line is added here.
    SoftwareInstallationServiceCapabilitiesInfo info;
    info.InstanceID = snapshot.InstanceID;
    info.ElementName = snapshot.ElementName;
    info.SupportedURISchemes = snapshot.SupportedURISchemes;
    info.SupportedURISchemesTexts = snapshot.SupportedURISchemesTexts;
    info.SupportedInstallOptions = snapshot.SupportedInstallOptions;
    info.SupportedAsynchronousActions = snapshot.SupportedAsynchronousActions;
    info.SupportedAsynchronousActionsTexts = snapshot.SupportedAsynchronousActionsTexts;
    info.SupportedExtendedResourceTypes = snapshot.SupportedExtendedResourceTypes;
    info.SupportedExtendedResourceTypesTexts = snapshot.SupportedExtendedResourceTypesTexts;
    info.CanAddToCollection = snapshot.CanAddToCollection;
    info.SupportedInstallOptionsTexts = snapshot.SupportedInstallOptionsTexts;
    return info;
}

std::optional<std::vector<SoftwareInstallationServiceInfo>> listSoftwareInstallationServiceInfo(IClient* client)
{
    return collectClassRecords<CIM_SoftwareInstallationService>(client, [](const CIMEnumerationCursor& cursor) {
        return makeSoftwareInstallationServiceInfo(currentSoftwareInstallationService(cursor).snapshot());
    });
}

std::optional<std::vector<SoftwareInstallationServiceCapabilitiesInfo>> listSoftwareInstallationServiceCapabilitiesInfo(
    IClient* client)
{
    return collectClassRecords<CIM_SoftwareInstallationServiceCapabilities>(
        client, [](const CIMEnumerationCursor& cursor) {
            return makeSoftwareInstallationServiceCapabilitiesInfo(
                currentSoftwareInstallationServiceCapabilities(cursor).snapshot());
        });
}

CIMEnumerationCursor getAffectingInstallationServices(IClient* client, const COALObject& element,
                                                      const std::vector<std::string>& properties)
{
    return traverseAssociation(client, element, kAffectingInstallationServices, properties);
}

CIMEnumerationCursor getInstallationServiceCapabilities(IClient* client, const COALObject& service,
                                                        const std::vector<std::string>& properties)
{
    return traverseAssociation(client, service, kInstallationCapabilities, properties);
}

// The results are filled in step by step. When a service is found but has no capabilities, the
// answer is false and `service` has already been overwritten, so callers should use the two
// outputs after true.
bool findInstallationServiceForSoftware(const COALObject& element, CIM_SoftwareInstallationService& service,
                                        CIM_SoftwareInstallationServiceCapabilities& capabilities)
{
    CIMEnumerationCursor services = getAffectingInstallationServices(element.getClient(), element, {});
    if (services.isEnd()) {
        return false;
    }
    // Takes the first service of the walk; if that one has no capabilities, later ones are not
    // tried. The assignment must precede the next walk, which starts from this service and uses
    // its client.
    service = currentSoftwareInstallationService(services);
    CIMEnumerationCursor found = getInstallationServiceCapabilities(service.getClient(), service, {});
    if (found.isEnd()) {
        return false;
    }
    capabilities = currentSoftwareInstallationServiceCapabilities(found);
    return true;
}

bool isSoftwareUpdatable(const CIMHandle<CIM_SoftwareIdentity>& software)
{
    // Both objects start on an empty instance and serve as places for the search to write to; just
    // the yes or no is kept. The handle must hold an object, as it is dereferenced without a test.
    CIM_SoftwareInstallationService service(CCIMInstance(nullptr, false));
    CIM_SoftwareInstallationServiceCapabilities capabilities(CCIMInstance(nullptr, false));
    return findInstallationServiceForSoftware(*software, service, capabilities);
}

}  // namespace pelk
