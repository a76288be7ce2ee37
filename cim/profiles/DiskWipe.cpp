// The disk wipe request.
#include "cim/profiles/DiskWipe.h"

#include "wsman/PelkError.h"

namespace pelk {

// Addresses one disk drive by its keys and asks the firmware to schedule or cancel its erasure.
// wipeDrive builds the path through diskDrivePath before anything else, so a disk without a
// DeviceID raises ECIMError before the password is revealed or a method is invoked.
CCIMObjectPath diskDrivePath(const DiskDriveInfo& disk, const std::string& hostName)
{
    if (!disk.DeviceID) {
        throw ECIMError(CMPIStatus{CMPI_RC_ERR_NOT_FOUND, std::string("The disk drive has no DeviceID")});
    }
    return keyedPath(dmtfResourceUri(kDiskDriveClass),
                     {{"DeviceID", *disk.DeviceID},
                      {"SystemCreationClassName", disk.SystemCreationClassName.value_or("CIM_ComputerSystem")},
                      {"CreationClassName", disk.CreationClassName.value_or(kDiskDriveClass)},
                      {"SystemName", disk.SystemName.value_or(hostName)}});
}

std::uint32_t wipeDrive(IClient* client, const DiskDriveInfo& disk, const std::string& hostName,
                        DiskWipeAction action, const platform::Secret& password)
{
    const CCIMObjectPath path = diskDrivePath(disk, hostName);
    CCIMArgument in;
    CMPIValue state{};
    // The enum value itself is sent: enable goes out as 2 and disable as 3, typed as sint8 to
    // match the CMPI type given below.
    state.sint8 = static_cast<std::int8_t>(action);
    in.addArg("DiskWipeEnabledState", CCIMData(state, CMPI_sint8, false));
    in.addArg("password", CCIMData::fromString(password.revealText()));
    return invokeMakerMethod(client, path, "WipeDrive", in).returnValue;
}

}  // namespace pelk
