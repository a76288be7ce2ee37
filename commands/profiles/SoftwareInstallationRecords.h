// The output records of the software installation service and of its
// capabilities.
#pragma once

#include "cim/services/SoftwareInstallation.h"
#include "commands/TargetRecord.h"

#include <cstdint>
#include <string>

namespace vantrel {

// Holds the printable values of an installation service and of its capabilities, one record type
// for each. A make function fills a record from the info and an instance number, and toJson or
// print then writes it without changing it. Single values are plain texts, while the capabilities'
// lists are optional.
class SoftwareInstallation_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    // Always "SoftwareInstallationService", not the instance's Name.
    std::string name;
    std::string elementName;
    std::string creationClassName;
    std::string systemCreationClassName;
    std::string systemName;
};

SoftwareInstallation_Dispatcher makeSoftwareInstallationDispatcher(const pelk::SoftwareInstallationServiceInfo& info,
                                                                   std::int32_t instanceNumber);

class SoftwareInstallationServiceCapabilities_Dispatcher : public TargetRecord {
public:
    void toJson(Json::Value& out) const override;
    void print(bool verbose) const override;

    // A fixed text set by the make function, not a value read from the info.
    std::string name;
    std::string instanceId;
    std::string elementName;
    // "Yes", "No" or "N/A".
    std::string canAddToCollection;
    // Unset means that the info had no such list, which is kept apart from a list with no entries.
    OptionalList supportedURISchemes;
    OptionalList supportedInstallOptions;
    OptionalList supportedAsynchronousActions;
    OptionalList supportedExtendedResourceTypes;
};

SoftwareInstallationServiceCapabilities_Dispatcher makeSoftwareInstallationServiceCapabilitiesDispatcher(
    const pelk::SoftwareInstallationServiceCapabilitiesInfo& info, std::int32_t instanceNumber);

}  // namespace vantrel
