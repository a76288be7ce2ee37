// The installation service and capabilities targets.
#include "commands/profiles/SoftwareInstallationTargets.h"

#include "cim/services/SoftwareInstallation.h"
#include "commands/InstanceCollectors.h"
#include "commands/ShowOnlyTarget.h"
#include "commands/profiles/SoftwareInstallationRecords.h"
#include "help/Help.h"

namespace vantrel {

// Opens, lists and shows the installation service and its capabilities, with a parallel set of
// functions for each. The open functions give openTarget the class's enumerate function and
// collector. The enumerate functions pair an info source with a make function at compile time.
// Both executeThis methods leave the command words to runShowOnlyWords and supply only the help
// and the show step.
int openSoftwareInstallationServiceTarget(const TargetStep& step)
{
    return openTarget<CSoftwareInstallationJsonIo>(step, &pelk::CIM_SoftwareInstallationService::enumerate,
                                                   collectClassInstances<pelk::CIM_SoftwareInstallationService>);
}

int enumerateSoftwareInstallationServices(TargetType type)
{
    return enumerateInstances<pelk::listSoftwareInstallationServiceInfo, makeSoftwareInstallationDispatcher>(type);
}

int openSoftwareInstallationServiceCapabilitiesTarget(const TargetStep& step)
{
    return openTarget<CSoftwareInstallationServiceCapabilitiesJsonIo>(
        step, &pelk::CIM_SoftwareInstallationServiceCapabilities::enumerate,
        collectClassInstances<pelk::CIM_SoftwareInstallationServiceCapabilities>);
}

int enumerateSoftwareInstallationServiceCapabilities(TargetType type)
{
    return enumerateInstances<pelk::listSoftwareInstallationServiceCapabilitiesInfo,
                              makeSoftwareInstallationServiceCapabilitiesDispatcher>(type);
}

int CSoftwareInstallationJsonIo::executeThis()
{
    // The lambda captures this because it reads instance_ and jsonOutput_. The snapshot is taken
    // inside it, so the instance is read only when runShowOnlyWords calls the show step.
    return runShowOnlyWords(jsonOutput_, printSoftwareInstallationServiceHelp, [this] {
        const pelk::SoftwareInstallationServiceInfo info =
            pelk::makeSoftwareInstallationServiceInfo(instance_->snapshot());
        return showRecord(makeSoftwareInstallationDispatcher(info, openedInstanceNumber()), jsonOutput_);
    });
}

int CSoftwareInstallationServiceCapabilitiesJsonIo::executeThis()
{
    // Without a command word these capabilities answer with the software
    // target's help, which explains the install they serve.
    return runShowOnlyWords(jsonOutput_, printSoftwareHelp, [this] {
        const pelk::SoftwareInstallationServiceCapabilitiesInfo info =
            pelk::makeSoftwareInstallationServiceCapabilitiesInfo(instance_->snapshot());
        // openedInstanceNumber() puts the number the target was opened with into the record, and
        // what showRecord returns becomes the result of the lambda.
        return showRecord(makeSoftwareInstallationServiceCapabilitiesDispatcher(info, openedInstanceNumber()),
                          jsonOutput_);
    });
}

}  // namespace vantrel
