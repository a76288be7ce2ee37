// The software installation service and its capabilities: the records the
// command layer shows of them, and the walk from a software element to the
// service that installs its images (which decides whether it can be updated).
#pragma once

#include "cim/core/CIMHandle.h"
#include "cim/services/classes/CIM_SoftwareIdentity.h"
#include "cim/services/classes/CIM_SoftwareInstallationService.h"
#include "cim/services/classes/CIM_SoftwareInstallationServiceCapabilities.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

struct SoftwareInstallationServiceInfo : CIM_SoftwareInstallationServiceSnapshot {
    // "True" or "False"; absent with Started.
    std::optional<std::string> StartedText;
};

// What is shown of the capabilities: the install offer, not the version lists.
struct SoftwareInstallationServiceCapabilitiesInfo {
    std::optional<std::string> InstanceID;
    std::optional<std::string> ElementName;
    std::optional<std::vector<std::uint16_t>> SupportedURISchemes;
    std::optional<std::vector<std::string>> SupportedURISchemesTexts;
    std::optional<std::vector<std::uint16_t>> SupportedInstallOptions;
    std::optional<std::vector<std::uint16_t>> SupportedAsynchronousActions;
    std::optional<std::vector<std::string>> SupportedAsynchronousActionsTexts;
    std::optional<std::vector<std::uint16_t>> SupportedExtendedResourceTypes;
    std::optional<std::vector<std::string>> SupportedExtendedResourceTypesTexts;
    std::optional<bool> CanAddToCollection;
    std::optional<std::vector<std::string>> SupportedInstallOptionsTexts;
};

SoftwareInstallationServiceInfo makeSoftwareInstallationServiceInfo(
    const CIM_SoftwareInstallationServiceSnapshot& snapshot);
SoftwareInstallationServiceCapabilitiesInfo makeSoftwareInstallationServiceCapabilitiesInfo(
    const CIM_SoftwareInstallationServiceCapabilitiesSnapshot& snapshot);

// One record per instance, in enumeration order; none when the enumeration
// request failed. Errors of the walk pass.
std::optional<std::vector<SoftwareInstallationServiceInfo>> listSoftwareInstallationServiceInfo(IClient* client);
std::optional<std::vector<SoftwareInstallationServiceCapabilitiesInfo>> listSoftwareInstallationServiceCapabilitiesInfo(
    IClient* client);

// The installation services that affect `element` (CIM_ServiceAffectsElement)
// and the capabilities of `service` (CIM_ElementCapabilities). A failed
// request gives the end cursor.
CIMEnumerationCursor getAffectingInstallationServices(IClient* client, const COALObject& element,
                                                      const std::vector<std::string>& properties);
CIMEnumerationCursor getInstallationServiceCapabilities(IClient* client, const COALObject& service,
                                                        const std::vector<std::string>& properties);

// The first installation service affecting `element` into `service`, and its
// first capabilities into `capabilities`; true when both were found. Without
// capabilities `service` is filled all the same. Only the first service counts.
// std::logic_error for an element without a client; client errors pass.
bool findInstallationServiceForSoftware(const COALObject& element, CIM_SoftwareInstallationService& service,
                                        CIM_SoftwareInstallationServiceCapabilities& capabilities);

// Whether the element has an installation service with capabilities; what
// the capabilities offer is not looked at.
bool isSoftwareUpdatable(const CIMHandle<CIM_SoftwareIdentity>& software);

}  // namespace pelk
