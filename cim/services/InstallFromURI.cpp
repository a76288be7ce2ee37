// InstallFromURI and the outcome of its job.
#include "cim/services/InstallFromURI.h"

#include "cim/core/SecondaryRead.h"
#include "cim/core/classes/CIM_ConcreteJob.h"
#include "cim/services/SoftwareInstallation.h"
#include "cim/services/SoftwareValueMaps.h"
#include "wsman/PelkError.h"

#include <algorithm>
#include <optional>

namespace pelk {

namespace {

constexpr std::uint32_t kInstallJobStarted = 4096;
constexpr std::uint16_t kInstallFromURIAction = 5;
constexpr std::uint16_t kJobRunning = 4;
const char* const kInstallFromURIName = "CIM_SoftwareInstallationService::InstallFromURI";

// The job's outcome as its wait read it (`ended`: the state it was read to
// end in, none while it ran), from the instance that last read brought: a
// read after it would decide nothing the wait had not seen. 0, or -1 with
// its error text.
int judgeInstallJob(const CIM_ConcreteJob& job, std::optional<std::uint16_t> ended, std::string& message)
{
    if (job.readUint16Property("ErrorCode").value_or(0) != 0) {
        message = job.readStringProperty("ErrorDescription").value_or("");
        return -1;
    }
    if (ended != kJobStateCompleted) {
        // Not seen to end: the state its wait's last read found.
        const std::uint16_t state = ended.value_or(job.readUint16Property("JobState").value_or(kJobRunning));
        throw EFunctionReturnedWithFailure(kInstallFromURIName, concreteJobStateText(state), kInstallJobStarted);
    }
    return 0;
}

bool offersInstallFromURI(CIM_SoftwareInstallationServiceCapabilities& capabilities)
{
    const std::vector<std::uint16_t> actions = capabilities.getUint16ArrayProperty("SupportedAsynchronousActions");
    return std::find(actions.begin(), actions.end(), kInstallFromURIAction) != actions.end();
}

}  // namespace

int installFromURI(const CIMHandle<CIM_SoftwareIdentity>* software, std::string uri, std::string& message)
{
    CIM_ConcreteJob job(CCIMInstance(nullptr, false));
    CIM_SoftwareInstallationService service(CCIMInstance(nullptr, false));
    CIM_SoftwareInstallationServiceCapabilities capabilities(CCIMInstance(nullptr, false));
    if (!findInstallationServiceForSoftware(**software, service, capabilities)) {
        raiseNotedFailure();
        message = "Not capable of software installation";
        return -1;
    }
    if (!offersInstallFromURI(capabilities)) {
        message = "Method 'Install from URI', not support.";
        return -1;
    }
    // Asking for every supported option at once would request contradictory
    // actions (install and uninstall, reboot, a schedule without a time):
    // the system's defaults apply unless a user chose options.
    std::optional<std::uint16_t> ended;
    const std::uint32_t result =
        invokeInstallFromURI(service, &job, std::move(uri), CIM_ManagedElement(**software), {}, {},
                             {"InstallOptions", "InstallOptionsValues"}, {}, &ended);
    if (result == kInstallJobStarted) {
        return judgeInstallJob(job, ended, message);
    }
    if (result == 0) {
        return 0;
    }
    throw EFunctionReturnedWithFailure(kInstallFromURIName, installFromURIResultText(result),
                                       static_cast<int>(result));
}

std::uint32_t invokeInstallFromURI(CIM_SoftwareInstallationService service, COALObject* job, std::string uri,
                                   CIM_ManagedElement target, std::vector<std::uint16_t> optionCodes,
                                   std::vector<std::string> optionValues, std::vector<std::string> leaveOut,
                                   std::vector<MethodArgument> extra, std::optional<std::uint16_t>* jobEnded)
{
    CCIMArgument in;
    CCIMArgument out;
    addStringArg(in, "URI", uri, leaveOut);
    addReferenceArg(in, "Target", target.getObjectPath(), leaveOut);
    if (!leftOut(leaveOut, "InstallOptions")) {
        in.addArg("InstallOptions", CCIMData::fromUint16Vector(optionCodes));
    }
    addStringArrayArg(in, "InstallOptionsValues", optionValues, leaveOut);
    addArgs(in, extra);
    IClient* client = service.getClient();
    const std::uint32_t result = invokeMethod(client, service.getObjectPath(), "InstallFromURI", in, &out);
    if (job != nullptr) {
        const std::optional<std::uint16_t> ended = followStartedJob(client, result, out, *job, kInstallFromURIName);
        if (jobEnded != nullptr) {
            *jobEnded = ended;
        }
    }
    return result;
}

}  // namespace pelk
