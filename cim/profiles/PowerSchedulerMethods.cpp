// The power scheduler's methods.
#include "cim/profiles/PowerSchedulerMethods.h"

#include "cim/core/CIMKeyHolder.h"
#include "cim/profiles/MakerRecords.h"

namespace pelk {

namespace {

// Addresses the scheduler in two ways: scheduling builds the service's path from the host name,
// while deleting and clearing use an instance path the caller supplies, such as one from
// powerSchedulerInstanceNames. The three methods hand back the reply without judging it, so the
// caller must check it. findStoredPowerSchedule reads the live instances, so an update has to call
// it before deleting the schedule it may need to put back.
constexpr const char* kComputerSystemClass = "CIM_ComputerSystem";

// A property of any scalar type as its text; absent for a missing, null or
// array value.
std::string scalarText(const CCIMInstance& instance, const std::string& wanted)
{
    for (CMPICount index = 0; index < instance.getPropertyCount(); ++index) {
        std::string name;
        const CCIMPropertyValue value = instance.getPropertyAt(index, name);
        // Names are compared exactly, case included. The state is tested before the data is used,
        // and an unusable match does not end the search.
        if (name != wanted || !isUsableState(value.state()) || isArrayType(value.data().getType())) {
            continue;
        }
        const CCIMData& data = value.data();
        if (data.getType() == CMPI_string) {
            return data.toString();
        }
        // Anything but a string goes through asUint64, so a numeric 8 becomes "8". A type that it
        // rejects gives an empty text instead of failing the whole lookup.
        try {
            return std::to_string(data.asUint64());
        } catch (const EInvalidValueObject&) {
            return {};
        }
    }
    return {};
}

}  // namespace

CCIMObjectPath powerSchedulerServicePath(const std::string& hostName)
{
    // Only SystemName varies between systems; the other three keys are fixed class names.
    return keyedPath(makerResourceUri(kPowerSchedulerClass), {{"Name", kPowerSchedulerClass},
                                                              {"CreationClassName", kPowerSchedulerClass},
                                                              {"SystemName", hostName},
                                                              {"SystemCreationClassName", kComputerSystemClass}});
}

std::vector<CCIMObjectPath> powerSchedulerInstanceNames(IClient* client)
{
    std::vector<CCIMObjectPath> names;
    CIMKeyHolder<CCIMObjectPath> walked(client->enumerateInstanceNames(CCIMObjectPath(client->getNamespace(), kPowerSchedulerClass), {}));
    while (!walked.atEnd() && walked.key() != nullptr) {
        // A position without a current name is skipped, but the walk still advances, so it cannot
        // stall there.
        if (const CCIMObjectPath* current = walked.key()->current()) {
            names.push_back(*current);
        }
        walked.next();
    }
    return names;
}

MakerMethodReply schedulePowerTimer(IClient* client, const std::string& hostName, const std::string& dateTime,
                                    const std::string& powerOperation, const std::string& name)
{
    CCIMArgument in;
    in.addArg("DateTime", CCIMData::fromString(dateTime));
    in.addArg("PowerOperation", CCIMData::fromString(powerOperation));
    in.addArg("Name", CCIMData::fromString(name));
    return invokeMakerMethod(client, powerSchedulerServicePath(hostName), "SchedulePowerTimer", in);
}

MakerMethodReply deleteSchedulePowerTimer(IClient* client, const CCIMObjectPath& instanceName, const std::string& name)
{
    CCIMArgument in;
    in.addArg("Name", CCIMData::fromString(name));
    return invokeMakerMethod(client, instanceName, "DeleteSchedulePowerTimer", in);
}

MakerMethodReply clearAllSchedulePowerTimers(IClient* client, const CCIMObjectPath& instanceName)
{
    CCIMArgument in;
    in.addArg("MIReturn", CCIMData::fromString("0"));
    return invokeMakerMethod(client, instanceName, "ClearAllSchedulePowerTimers", in);
}

std::optional<StoredPowerSchedule> findStoredPowerSchedule(IClient* client, const std::string& name)
{
    CIMKeyHolder<CCIMInstance> walked(client->enumerateInstances(CCIMObjectPath(client->getNamespace(), kPowerSchedulerClass), 0, {}));
    while (!walked.atEnd() && walked.key() != nullptr) {
        if (const CCIMInstance* current = walked.key()->current()) {
            // The name is compared as makePowerScheduleInfo gives it, but time and operation are
            // read straight from the instance, so they keep the scheduler's own form. The first
            // match ends the walk.
            if (makePowerScheduleInfo(*current).Name == name) {
                return StoredPowerSchedule{scalarText(*current, "Datetime"), scalarText(*current, "PowerOperation")};
            }
        }
        walked.next();
    }
    return std::nullopt;
}

}  // namespace pelk
