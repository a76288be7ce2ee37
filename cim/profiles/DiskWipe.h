// The firmware's erasure of one disk drive (WipeDrive of Vorn_DiskDrive):
// scheduled or cancelled with the disk password.
#pragma once

#include "cim/profiles/MakerMethodCall.h"
#include "cim/profiles/MakerRecords.h"
#include "platform/Secret.h"

#include <cstdint>
#include <string>

namespace pelk {

enum class DiskWipeAction : std::int8_t { enable = 2, disable = 3 };

// The disk's own path: the DMTF resource URI of Vorn_DiskDrive and the keys
// DeviceID, SystemCreationClassName, CreationClassName and SystemName, each
// the disk's own value. A disk that does not say its SystemName is addressed
// with `hostName`, one without its class names with the class names of the
// maker's disk drive. A disk without a DeviceID cannot be addressed: ECIMError.
CCIMObjectPath diskDrivePath(const DiskDriveInfo& disk, const std::string& hostName);

// Invokes WipeDrive with DiskWipeEnabledState (sint8) and the password; the
// password is sent and kept nowhere else. The firmware's return value.
std::uint32_t wipeDrive(IClient* client, const DiskDriveInfo& disk, const std::string& hostName,
                        DiskWipeAction action, const platform::Secret& password);

}  // namespace pelk
