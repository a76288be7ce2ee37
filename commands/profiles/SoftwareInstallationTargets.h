// The "softwareinstallationservice" and "softwareinstallationservicecapabilities"
// targets: the service that installs software images and what it offers,
// shown only (installing is the software target's).
#pragma once

#include "cim/services/classes/CIM_SoftwareInstallationService.h"
#include "cim/services/classes/CIM_SoftwareInstallationServiceCapabilities.h"
#include "commands/InstanceTarget.h"
#include "commands/TargetStep.h"

namespace vantrel {

class CSoftwareInstallationJsonIo : public CInstanceTargetJsonIo<pelk::CIM_SoftwareInstallationService> {
public:
    using WithInstance::WithInstance;
    // show (any case).
    int executeThis() override;
};

class CSoftwareInstallationServiceCapabilitiesJsonIo
    : public CInstanceTargetJsonIo<pelk::CIM_SoftwareInstallationServiceCapabilities> {
public:
    using WithInstance::WithInstance;
    // show (any case).
    int executeThis() override;
};

int openSoftwareInstallationServiceTarget(const TargetStep& step);
int enumerateSoftwareInstallationServices(TargetType type);
int openSoftwareInstallationServiceCapabilitiesTarget(const TargetStep& step);
int enumerateSoftwareInstallationServiceCapabilities(TargetType type);

}  // namespace vantrel
