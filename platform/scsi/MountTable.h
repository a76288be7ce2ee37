// The file systems mounted in this process's view, read from a mountinfo
// table (/proc/self/mountinfo): the device each one comes from and where it
// is mounted. A drive's used bytes are found from it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform::scsi {

struct MountEntry {
    // The device number the kernel reports for the file system. File systems
    // that span devices (btrfs) report an anonymous number, so `source` is
    // the other way to know where one lives.
    unsigned major = 0;
    unsigned minor = 0;
    std::string mountPoint;  // octal escapes (\040 ...) undone
    std::string source;      // as mounted, e.g. "/dev/sda1"
};

// Reads a device number written "major:minor", as mountinfo and sysfs do.
bool readDeviceNumber(std::string_view text, unsigned& major, unsigned& minor);

// Reads the lines of a mountinfo table. A line that does not have the
// table's shape is passed over; nothing throws.
std::vector<MountEntry> parseMountInfo(std::string_view text);

}  // namespace platform::scsi
