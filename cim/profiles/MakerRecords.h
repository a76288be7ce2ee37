// The maker's own classes (cloud relay information, power schedules, disk
// drives): no generated class, their instances are enumerated by class name
// and read property by property into records of optional texts, kept as the
// managed system sends them.
#pragma once

#include "wsman/CIMInstance.h"
#include "wsman/IClient.h"

#include <optional>
#include <string>
#include <vector>

namespace pelk {

inline constexpr const char* kVESKInformationClass = "VESKInformation";
inline constexpr const char* kPowerSchedulerClass = "Vorn_PowerScheduler";
inline constexpr const char* kDiskDriveClass = "Vorn_DiskDrive";

using OptionalText = std::optional<std::string>;

struct VESKInfo {
    OptionalText HostName;
    OptionalText VeskServerFQDN;
    OptionalText VeskServerPort;
    OptionalText VeskLocalPort;
};

struct PeriodicRecurrenceInfo {
    OptionalText InstanceID;
    OptionalText ElementName;
    OptionalText Name;
};

struct PowerScheduleInfo {
    OptionalText ElementName;
    OptionalText Name;
    OptionalText SystemCreationClassName;
    OptionalText SystemName;
    OptionalText CreationClassName;
    OptionalText Datetime;
    OptionalText InstanceID;
    // The power state the schedule requests, as decimal text: the firmware
    // sends the code as a number (or as its text).
    OptionalText PowerOperation;
    std::optional<PeriodicRecurrenceInfo> Periodic;
};

struct DiskDriveInfo {
    OptionalText InstanceID;
    OptionalText ElementName;
    OptionalText Name;
    OptionalText SystemCreationClassName;
    OptionalText SystemName;
    OptionalText CreationClassName;
    OptionalText DeviceID;
    OptionalText DiskTypeName;
    OptionalText DiskModelNumber;
    OptionalText DiskSerialNumber;
    OptionalText DiskCapacity;
    OptionalText IsDiskWipeSupported;
    OptionalText DiskWipeEnabledState;
};

// One instance read into its record. Only string values are taken (the last
// of equal names wins); ECIMError when a property cannot be read,
// ECIMInvalidData when a value's state is neither good nor key.
VESKInfo makeVESKInfo(const CCIMInstance& instance);
// Also reads the embedded instance "Periodic"; a string-valued one is skipped.
PowerScheduleInfo makePowerScheduleInfo(const CCIMInstance& instance);
DiskDriveInfo makeDiskDriveInfo(const CCIMInstance& instance);

// Every instance of the class in enumeration order. Never throws: a failure
// ends the walk and the records read so far are returned.
std::vector<VESKInfo> getVESKInformation(IClient* client);
std::vector<PowerScheduleInfo> collectPowerSchedules(IClient* client);
std::vector<DiskDriveInfo> collectDiskDrives(IClient* client);

}  // namespace pelk
