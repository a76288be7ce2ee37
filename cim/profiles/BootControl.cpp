// Boot order and boot roles.
#include "cim/profiles/BootControl.h"

#include "cim/core/MethodCalls.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/classes/CIM_ConcreteJob.h"
#include "cim/profiles/BootService.h"
#include "cim/profiles/BootValueMaps.h"
#include "wsman/PelkError.h"

#include <algorithm>
#include <string>

namespace pelk {

namespace {

// Changes the boot order of a configuration and its role for coming boots. changeBootOrder merges
// wanted and current sources in newOrder and invokes the method on the configuration itself. The
// three role setters go through setRoleOrRaise to setBootConfigRole, which invokes the boot
// service instead and follows the job it may start. setRoleOrRaise turns the numeric answer into
// exceptions, so callers that need the code itself use setBootConfigRole.
const char* const kSetBootConfigRole = "CIM_BootService::SetBootConfigRole";

std::string instanceIdOf(const CIMHandle<CIM_BootSourceSetting>& source)
{
    return source->readStringProperty("InstanceID").value_or("");
}

// The wanted sources first, every other current source after them.
std::vector<CCIMObjectPath> newOrder(const std::vector<OrderedBootSource>& current,
                                     const std::vector<OrderedBootSource>& wanted)
{
    std::vector<CCIMObjectPath> order;
    std::vector<std::string> placed;
    for (const OrderedBootSource& entry : wanted) {
        const std::string id = makeBootSourceInfo(entry).InstanceID.value_or("");
        // A wanted entry without an InstanceID can't be matched and is passed over; it does not
        // fail the call.
        if (id.empty()) {
            continue;
        }
        for (const OrderedBootSource& source : current) {
            if (instanceIdOf(source.source) == id) {
                // The path sent is that of the current source, so a wanted entry that matches no
                // current source adds nothing to the order.
                order.push_back(source.source->getObjectPath());
            }
        }
        placed.push_back(id);
    }
    for (const OrderedBootSource& source : current) {
        // Current A, B, C, D with wanted C, A gives C, A, B, D. A current source without an
        // InstanceID is never in the placed list, so it keeps a place here instead of dropping out
        // of the order.
        if (std::find(placed.begin(), placed.end(), instanceIdOf(source.source)) == placed.end()) {
            order.push_back(source.source->getObjectPath());
        }
    }
    return order;
}

void setRoleOrRaise(const CIMHandle<CIM_BootConfigSetting>& configuration, BootRole role, const char* name,
                    const char* method)
{
    const std::uint32_t result = setBootConfigRole(configuration, role);
    // Must come before the general test: 4096 is non-zero too and would otherwise be raised as
    // EFunctionReturnedWithFailure.
    if (result == kJobStarted) {
        throw EFunctionNotSupported(name);
    }
    if (result != 0) {
        throw EFunctionReturnedWithFailure(method, setBootConfigRoleReturnToString(result),
                                           static_cast<int>(result));
    }
}

}  // namespace

void changeBootOrder(const CIMHandle<CIM_BootConfigSetting>& configuration,
                     const std::vector<OrderedBootSource>& current, const std::vector<OrderedBootSource>& wanted)
{
    const std::vector<CCIMObjectPath> order = newOrder(current, wanted);
    CCIMArgument in;
    in.addArg("Source", CCIMData::fromObjectPaths(order));
    const std::uint32_t result =
        invokeMethod(configuration->getClient(), configuration->getObjectPath(), "ChangeBootOrder", in, nullptr);
    if (result != 0) {
        throw EFunctionReturnedWithFailure("CIM_BootConfigSetting::ChangeBootOrder",
                                           changeBootOrderReturnToString(result), static_cast<int>(result));
    }
}

std::uint32_t setBootConfigRole(const CIMHandle<CIM_BootConfigSetting>& configuration, BootRole role)
{
    const std::optional<CIM_BootService> service = getBootService(*configuration);
    if (!service) {
        // Comes before the return so that a failure noted earlier is raised, and is not taken for
        // a system without a boot service.
        raiseNotedFailure();
        return kJobStarted;
    }
    IClient* client = configuration->getClient();
    CCIMArgument in;
    in.addArg("BootConfigSetting", CCIMData::fromObjectPath(configuration->getObjectPath()));
    // The enum value is sent as the Role number. It differs from the IsNext code that is read
    // back: single use is sent as 2 here but shows as 3 in IsNext.
    addUint16Arg(in, "Role", static_cast<std::uint16_t>(role), {});
    // The output arguments are kept for followJob, which needs them together with the return value
    // to follow a started job.
    CCIMArgument out;
    const std::uint32_t result = invokeMethod(client, service->getObjectPath(), "SetBootConfigRole", in, &out);
    CIM_ConcreteJob job(CCIMInstance(nullptr, false));
    // The job's end as its wait read it: no read after it decides.
    return followJob(client, result, out, job, kSetBootConfigRole);
}

void setDefaultBoot(const CIMHandle<CIM_BootConfigSetting>& configuration)
{
    setRoleOrRaise(configuration, BootRole::isDefault, "SetDefaultBoot", "CIM_BootConfigSetting::setDefaultBoot");
}

void setNextBoot(const CIMHandle<CIM_BootConfigSetting>& configuration)
{
    setRoleOrRaise(configuration, BootRole::isNext, "SetNextBoot", "CIM_BootConfigSetting::setNextBoot");
}

void setNextSingleUseBoot(const CIMHandle<CIM_BootConfigSetting>& configuration)
{
    setRoleOrRaise(configuration, BootRole::isNextSingleUse, "SetNextSingleUseBoot",
                   "CIM_BootConfigSetting::setNextSingleUseBoot");
}

}  // namespace pelk
