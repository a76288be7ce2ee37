// Sizing a drive by the used bytes of its mounted file systems.
#include "platform/scsi/DriveUsage.h"

#include "platform/scsi/MountTable.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <sys/statvfs.h>
#include <sys/sysmacros.h>

namespace platform::scsi {

namespace {

namespace fs = std::filesystem;

// sysfs names a device as /dev does, with '!' for a '/' (cciss!c0d0).
std::string deviceName(const fs::path& folder)
{
    // The last component of the resolved sysfs path is the kernel's name for the device.
    std::string name = folder.filename().string();
    std::replace(name.begin(), name.end(), '!', '/');
    return name;
}

// Only a partition's folder holds a file called partition, so a drive's other subfolders, such as
// queue, give nothing.
std::optional<BlockDeviceNode> partitionIn(const fs::path& folder)
{
    std::error_code error;
    if (!fs::is_regular_file(folder / "partition", error)) {
        return std::nullopt;
    }
    std::ifstream in(folder / "dev");
    std::string number;
    BlockDeviceNode node;
    if (!std::getline(in, number) || !readDeviceNumber(number, node.major, node.minor)) {
        return std::nullopt;
    }
    node.name = deviceName(folder);
    return node;
}

// The index in `drive` of the device a mount comes from, or drive.size().
std::size_t deviceOfMount(const std::vector<BlockDeviceNode>& drive, const MountEntry& mount)
{
    // The name is compared as well because some file systems, btrfs among them, show an anonymous
    // device number in the mount table. An empty name is left out, or it would match a source of
    // just "/dev/".
    const auto found = std::find_if(drive.begin(), drive.end(), [&mount](const BlockDeviceNode& node) {
        return (node.major == mount.major && node.minor == mount.minor) ||
               (!node.name.empty() && mount.source == "/dev/" + node.name);
    });
    return static_cast<std::size_t>(found - drive.begin());
}

std::string fileText(const std::string& path)
{
    // Read as a stream: /proc files report a size of 0.
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::optional<std::uint64_t> statvfsUsedBytes(const std::string& mountPoint)
{
    struct statvfs info {};
    if (::statvfs(mountPoint.c_str(), &info) != 0) {
        return std::nullopt;
    }
    // Guards the unsigned subtraction below against wrapping, and gives 0 for file systems that
    // report no blocks.
    if (info.f_bfree >= info.f_blocks) {
        return 0;
    }
    // Counts in f_frsize units and from f_bfree, so blocks reserved for root are not taken as
    // used: 1000 blocks with 400 free at 4096 bytes give 2457600.
    return static_cast<std::uint64_t>(info.f_blocks - info.f_bfree) * info.f_frsize;
}

std::vector<BlockDeviceNode> driveAndPartitions(unsigned major, unsigned minor, const std::string& sysfsRoot)
{
    std::error_code error;
    const fs::path folder =
        fs::canonical(fs::path(sysfsRoot) / "dev/block" / (std::to_string(major) + ":" + std::to_string(minor)), error);
    if (error) {
        // Without a sysfs entry the drive can still be matched by number, but its partitions stay
        // unknown.
        return {{major, minor, ""}};
    }
    std::vector<BlockDeviceNode> nodes{{major, minor, deviceName(folder)}};
    // An error during the walk ends it and keeps the partitions found so far.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        if (std::optional<BlockDeviceNode> partition = partitionIn(entry->path())) {
            nodes.push_back(std::move(*partition));
        }
    }
    return nodes;
}

std::uint64_t usedBytesOnDrive(const std::vector<BlockDeviceNode>& drive, std::string_view mountInfo,
                               const UsedBytesProbe& usedBytes)
{
    // Holds the devices already added, so a partition mounted in two places counts once.
    std::set<std::size_t> counted;
    std::uint64_t sum = 0;
    for (const MountEntry& mount : parseMountInfo(mountInfo)) {
        const std::size_t device = deviceOfMount(drive, mount);
        // Only the drive's own mounts are asked: a hung network mount elsewhere
        // must not stall the start of a session.
        if (device == drive.size() || counted.count(device) != 0) {
            continue;
        }
        if (const std::optional<std::uint64_t> used = usedBytes(mount.mountPoint)) {
            // Marked only after a successful probe, so that another mount of the same device can
            // still supply the figure.
            counted.insert(device);
            sum += *used;
        }
    }
    return sum;
}

std::uint64_t driveProgressBytes(dev_t drive, std::uint64_t deviceBytes, const DriveSizingSources& sources)
{
    const std::vector<BlockDeviceNode> devices = driveAndPartitions(major(drive), minor(drive), sources.sysfsRoot);
    const std::uint64_t used = usedBytesOnDrive(devices, fileText(sources.mountTablePath), sources.usedBytes);
    // Zero means that no mount of the drive gave a figure above zero; the full device size then
    // serves instead.
    return used != 0 ? used : deviceBytes;
}

}  // namespace platform::scsi
