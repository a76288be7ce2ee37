// The maker's power scheduler service: schedules are created on the service
// (SchedulePowerTimer), deleted by name and cleared through any of the
// scheduler's instances.
#pragma once

#include "cim/profiles/MakerMethodCall.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

// The service's path: the maker's resource URI of Vorn_PowerScheduler and the
// keys Name, CreationClassName, SystemName (`hostName`, as the user typed it)
// and SystemCreationClassName.
CCIMObjectPath powerSchedulerServicePath(const std::string& hostName);

// The names of the scheduler's instances, in enumeration order.
std::vector<CCIMObjectPath> powerSchedulerInstanceNames(IClient* client);

MakerMethodReply schedulePowerTimer(IClient* client, const std::string& hostName, const std::string& dateTime,
                                    const std::string& powerOperation, const std::string& name);
MakerMethodReply deleteSchedulePowerTimer(IClient* client, const CCIMObjectPath& instanceName,
                                          const std::string& name);
MakerMethodReply clearAllSchedulePowerTimers(IClient* client, const CCIMObjectPath& instanceName);

// What an update needs to put a deleted schedule back: its time and power
// operation as the scheduler holds them.
struct StoredPowerSchedule {
    std::string dateTime;
    std::string powerOperation;
};

// The schedule called `name` among the scheduler's instances: none when no
// instance has that name; a schedule without its time or operation (either
// absent) gives a record with that text empty.
std::optional<StoredPowerSchedule> findStoredPowerSchedule(IClient* client, const std::string& name);

}  // namespace pelk
