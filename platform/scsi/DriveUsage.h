// What the transfer progress of a redirected drive counts against: the bytes
// in use on the file systems mounted from the drive or its partitions, since
// that is what a managed system reading the drive's contents reads. A drive
// with none of them mounted (or only empty ones) counts its whole size.
//
// The mount table, sysfs and the used-bytes query are sources the caller may
// replace, so the sizing can be checked without a real block device.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace platform::scsi {

// One block device: its device number and its name below /dev.
struct BlockDeviceNode {
    unsigned major = 0;
    unsigned minor = 0;
    std::string name;  // empty when sysfs does not know the device
};

// The used bytes of the file system mounted at a path; empty when it cannot
// be asked.
using UsedBytesProbe = std::function<std::optional<std::uint64_t>(const std::string& mountPoint)>;

// statvfs: the blocks not free, in fragment units.
std::optional<std::uint64_t> statvfsUsedBytes(const std::string& mountPoint);

// The device `major:minor` and the partitions sysfs (below `sysfsRoot`) lists
// on it. A device sysfs does not know is returned alone, without a name.
std::vector<BlockDeviceNode> driveAndPartitions(unsigned major, unsigned minor, const std::string& sysfsRoot);

// The sum of the used bytes of the mounted file systems that live on one of
// `drive`'s devices. Each such device counts once, however often it is
// mounted (bind mounts, a second listing); a mount whose probe fails is
// passed over, so another mount of the same file system may count it.
std::uint64_t usedBytesOnDrive(const std::vector<BlockDeviceNode>& drive, std::string_view mountInfo,
                               const UsedBytesProbe& usedBytes);

struct DriveSizingSources {
    std::string mountTablePath = "/proc/self/mountinfo";
    std::string sysfsRoot = "/sys";
    UsedBytesProbe usedBytes = statvfsUsedBytes;
};

// The progress size of the block device `drive`: its used bytes, or
// `deviceBytes` when that sum is 0 (nothing mounted, an unreadable table).
// Reads files only; never blocks for long.
std::uint64_t driveProgressBytes(dev_t drive, std::uint64_t deviceBytes, const DriveSizingSources& sources = {});

}  // namespace platform::scsi
