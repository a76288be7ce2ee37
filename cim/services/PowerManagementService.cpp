// The power-management service of a system and its RequestPowerStateChange.
#include "cim/services/PowerManagementService.h"

#include "cim/core/Associations.h"
#include "cim/core/MethodCalls.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/ValueMaps.h"
#include "cim/core/classes/CIM_ConcreteJob.h"
#include "cim/services/PowerValueMaps.h"
#include "wsman/PelkError.h"

#include <algorithm>

namespace pelk {

namespace {

// Finds a system's power-management service and that service's capabilities, and uses the
// capability lists to decide whether a power state change may be requested. The list readers, the
// settable check and requestPowerStateChange share one lookup, findPowerManagementService, which
// fills objects the caller passes in. A change must pass two capability checks before
// invokeRequestPowerStateChange calls the method and follows any job it starts. The answer then
// becomes 0, a "not supported" result that powerCycle acts on, or an exception.
constexpr std::uint16_t kPowerStateSettable = 3;
constexpr std::uint32_t kNotSupported = 1;
const char* const kRequestPowerStateChange = "CIM_PowerManagementService::RequestPowerStateChange";

const Association kPowerServices{"CIM_AssociatedPowerManagementService", "CIM_PowerManagementService",
                                 "UserOfService", "ServiceProvided"};
const Association kPowerCapabilities{"CIM_ElementCapabilities", "CIM_PowerManagementCapabilities",
                                     "ManagedElement", "Capabilities"};

// Built on a null instance just to have something to assign into. Read its properties only after a
// lookup has filled it.
CIM_PowerManagementService emptyService() { return CIM_PowerManagementService(CCIMInstance(nullptr, false)); }

CIM_PowerManagementCapabilities emptyCapabilities()
{
    return CIM_PowerManagementCapabilities(CCIMInstance(nullptr, false));
}

bool contains(const std::vector<std::uint16_t>& codes, std::uint16_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// Each call looks up the service and its capabilities anew, so reading two lists repeats the
// requests. A caller that needs both does better to call findPowerManagementService once, as
// requestPowerStateChange does.
std::vector<std::uint16_t> capabilityList(const CIMHandle<CIM_ComputerSystem>& system, const char* property)
{
    auto service = emptyService();
    auto capabilities = emptyCapabilities();
    if (!findPowerManagementService(system, service, capabilities)) {
        throwNotSupported(property);
    }
    return capabilities.getUint16ArrayProperty(property);
}

}  // namespace

const std::vector<std::string>& powerManagementPropertyList()
{
    // The capabilities are requested with this list, so a further capability property must be
    // added here before code can rely on reading it.
    static const std::vector<std::string> kList = {"PowerChangeCapabilities", "PowerStatesSupported",
                                                   "RequestedPowerStatesSupported"};
    return kList;
}

CIMEnumerationCursor powerManagementServicesOf(IClient* client, const COALObject& system,
                                               const std::vector<std::string>& properties)
{
    return traverseAssociation(client, system, kPowerServices, properties);
}

CIMEnumerationCursor powerManagementCapabilitiesOf(IClient* client, const COALObject& service,
                                                   const std::vector<std::string>& properties)
{
    return traverseAssociation(client, service, kPowerCapabilities, properties);
}

bool findCapabilitiesOf(IClient* client, const COALObject& service, CIM_PowerManagementCapabilities& capabilities)
{
    const auto& properties = powerManagementPropertyList();
    // Set before the walk, so that the check below sees failures noted during this walk and not
    // those left by earlier reads.
    const FailedReadMark mark;
    CIMEnumerationCursor found = powerManagementCapabilitiesOf(client, service, properties);
    if (!found.isEnd()) {
        capabilities = found.get<CIM_PowerManagementCapabilities>();
        return true;
    }
    // A walk that failed found nothing to stand in for.
    if (mark.failedSince() || readsCutShort()) {
        return false;
    }
    // A controller that refuses the association filter, and cannot list the
    // association class either, still lists its capabilities: the only
    // instance there is belongs to its one power-management service. Several
    // cannot be told apart without the association, so none is taken.
    CIMEnumerationCursor listed = enumerateReadableClassInstances(client, properties, emptyObjectPath(),
                                                                  CIM_PowerManagementCapabilities::cimClassName);
    if (listed.isEnd()) {
        return false;
    }
    // Held in a local until the cursor has moved on, so `capabilities` stays untouched when a
    // second instance turns up. With one instance listed, next() reaches the end and it is taken;
    // with two, the function returns false.
    CIM_PowerManagementCapabilities only = listed.get<CIM_PowerManagementCapabilities>();
    if (!listed.next().isEnd()) {
        return false;
    }
    capabilities = only;
    return true;
}

bool findServiceCapabilities(IClient* client, const CCIMObjectPath& servicePath,
                             CIM_PowerManagementCapabilities& capabilities)
{
    // The service is built from its path alone and nothing of it is fetched; binding the client is
    // what lets the walk send requests.
    CIM_PowerManagementService service{CCIMInstance(servicePath)};
    service.initialize(client);
    return findCapabilitiesOf(client, service, capabilities);
}

bool findPowerManagementService(const CIMHandle<CIM_ComputerSystem>& system, CIM_PowerManagementService& service,
                                CIM_PowerManagementCapabilities& capabilities)
{
    if (system.empty()) {
        return false;
    }
    IClient* client = system->getClient();
    const auto& properties = powerManagementPropertyList();
    // The service is requested with the property names of its capabilities, so do not count on its
    // own descriptive properties being filled in.
    CIMEnumerationCursor services = powerManagementServicesOf(client, *system, properties);
    if (services.isEnd()) {
        return false;
    }
    service = services.get<CIM_PowerManagementService>();
    return findCapabilitiesOf(client, service, capabilities);
}

bool isPowerStateSettable(const CIMHandle<CIM_ComputerSystem>& system)
{
    auto service = emptyService();
    auto capabilities = emptyCapabilities();
    if (!findPowerManagementService(system, service, capabilities)) {
        return false;
    }
    return contains(capabilities.getUint16ArrayProperty("PowerChangeCapabilities"), kPowerStateSettable);
}

std::vector<std::uint16_t> readPowerChangeCapabilities(const CIMHandle<CIM_ComputerSystem>& system)
{
    return capabilityList(system, "PowerChangeCapabilities");
}

std::vector<std::uint16_t> readPowerStatesSupported(const CIMHandle<CIM_ComputerSystem>& system)
{
    return capabilityList(system, "PowerStatesSupported");
}

std::vector<std::string> getPowerChangeCapabilityNames(const CIMHandle<CIM_ComputerSystem>& system)
{
    return powerChangeCapabilityTexts(readPowerChangeCapabilities(system));
}

std::vector<std::string> getPowerStatesSupportedNames(const CIMHandle<CIM_ComputerSystem>& system)
{
    return powerStateNames(readPowerStatesSupported(system));
}

// The service and its capabilities are found once and both checks read the
// capabilities already held, so a change costs two association requests
// before the method call.
std::uint32_t requestPowerStateChange(const CIMHandle<CIM_ComputerSystem>& system, std::uint16_t state,
                                      const char* operation)
{
    auto service = emptyService();
    auto capabilities = emptyCapabilities();
    // The order of the two tests matters: when the lookup fails, `capabilities` is still the null
    // placeholder, and the short circuit keeps it from being read.
    if (!findPowerManagementService(system, service, capabilities) ||
        !contains(capabilities.getUint16ArrayProperty("PowerChangeCapabilities"), kPowerStateSettable)) {
        throwNotSupported(operation);
    }
    // Being settable is not enough, as the state itself must be listed. With PowerStatesSupported
    // of {2, 8}, a request for 10 throws here and no method call is sent.
    if (!contains(capabilities.getUint16ArrayProperty("PowerStatesSupported"), state)) {
        throw EFunctionReturnedWithFailure("CIM_PowerManagementCapabilities::getPowerStatesSupported",
                                           requestStateChangeResultText(kNotSupported),
                                           static_cast<int>(kNotSupported));
    }
    CIM_ConcreteJob job(CCIMInstance(nullptr, false));
    std::optional<std::uint16_t> ended;
    // Both date-time arguments are named in the leave-out list, so the default values only fill
    // the parameters and are not sent.
    const std::uint32_t result = invokeRequestPowerStateChange(service, state, *system, CCIMDateTime(), &job,
                                                               CCIMDateTime(), {"TimeoutPeriod", "Time"}, {}, &ended);
    // A job's end as its wait read it, and never a read after it: applied
    // when it completed, refused when it ended otherwise.
    if (jobAnswer(result, ended, kRequestPowerStateChange) == 0) {
        return 0;
    }
    // An answer of 1 for state 5 is returned so that powerCycle can go on to 9; the same answer
    // for state 2 or 10 falls through to the exception.
    if (result == kNotSupported && (state == 5 || state == 8)) {
        return kNotSupported;
    }
    throw EFunctionReturnedWithFailure(kRequestPowerStateChange, requestStateChangeResultText(result),
                                       static_cast<int>(result));
}

std::uint32_t invokeRequestPowerStateChange(CIM_PowerManagementService& service, std::uint16_t state,
                                            const COALObject& managedElement, const CCIMDateTime& time,
                                            COALObject* job, const CCIMDateTime& timeoutPeriod,
                                            const std::vector<std::string>& leaveOut,
                                            const std::vector<MethodArgument>& extra,
                                            std::optional<std::uint16_t>* jobEnded)
{
    CCIMArgument in;
    CCIMArgument out;
    addUint16Arg(in, "PowerState", state, leaveOut);
    if (std::find(leaveOut.begin(), leaveOut.end(), "ManagedElement") == leaveOut.end()) {
        // The argument is a reference: the element's object path is sent, not its properties.
        in.addArg("ManagedElement", CCIMData::fromObjectPath(managedElement.getObjectPath()));
    }
    addDateTimeArg(in, "Time", time, leaveOut);
    addDateTimeArg(in, "TimeoutPeriod", timeoutPeriod, leaveOut);
    addArgs(in, extra);
    IClient* client = service.getClient();
    const std::uint32_t result =
        invokeMethod(client, service.getObjectPath(), "RequestPowerStateChange", in, &out);
    // Without a `job`, a 4096 answer is returned with nothing waited for, and `jobEnded` stays as
    // the caller set it.
    if (job != nullptr) {
        const std::optional<std::uint16_t> ended =
            followStartedJob(client, result, out, *job, kRequestPowerStateChange);
        if (jobEnded != nullptr) {
            *jobEnded = ended;
        }
    }
    return result;
}

std::uint32_t powerOn(const CIMHandle<CIM_ComputerSystem>& system)
{
    // For state 2 a "not supported" answer raises, so the caller sees either 0 or an exception.
    // The same holds for state 10 in powerReset.
    return requestPowerStateChange(system, 2, "powerOn");
}

std::uint32_t powerReset(const CIMHandle<CIM_ComputerSystem>& system)
{
    return requestPowerStateChange(system, 10, "powerReset");
}

std::uint32_t powerCycle(const CIMHandle<CIM_ComputerSystem>& system)
{
    const std::uint32_t result = requestPowerStateChange(system, 5, "powerCycle");
    // Only an answer of 1 from the service leads to the second try. If 5 is missing from
    // PowerStatesSupported, the first call throws and 9 is not tried.
    if (result != kNotSupported) {
        return result;
    }
    // This repeats the lookup and both checks for state 9, which must be listed too. An answer of
    // 1 raises here, so a cycle ends in 0 or an exception.
    return requestPowerStateChange(system, 9, "powerCycle");
}

}  // namespace pelk
