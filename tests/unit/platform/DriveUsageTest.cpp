// A drive sized by the used bytes of its mounted file systems, against a
// made-up sysfs tree (a disk sda with two partitions, a disk sdb with one)
// and a made-up mount table, with the used bytes of each mount point given.
#include "platform/scsi/DriveUsage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <sys/sysmacros.h>
#include <unistd.h>

namespace platform::scsi {
namespace {

namespace fs = std::filesystem;

// Builds a small device tree in a temporary folder, writes a mount table for each row of cases and
// checks what driveProgressBytes returns for one device number. The tree, the table and a function
// that answers used bytes per mount point all go in through DriveSizingSources, so the rows do not
// depend on the machine's own disks. The expected value is a sum of used bytes with each file
// system taken once, or kDeviceBytes when nothing was counted. The last test asks statvfsUsedBytes
// about the real file system instead.
constexpr std::uint64_t kDeviceBytes = 1'000'000'000;

// Lines in the form of Linux mountinfo: the third field is the device number, the fourth the
// folder within the file system, the fifth the mount point, and after the lone dash come the type
// and the source.
const char* const kRootSda1 = "21 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw,errors=remount-ro";
const char* const kHomeSda2 = "22 21 8:2 / /home rw,relatime shared:2 - ext4 /dev/sda2 rw";
const char* const kWholeSda = "23 21 8:0 / /mnt/whole rw,relatime - vfat /dev/sda rw";
const char* const kBindSda1 = "24 21 8:1 /srv /srv/bind rw,relatime shared:1 - ext4 /dev/sda1 rw";
const char* const kOtherSdb1 = "25 21 8:17 / /mnt/other rw,relatime - ext4 /dev/sdb1 rw";
// The table writes a blank as the octal escape \040; the used bytes are keyed by the decoded name,
// "/mnt/my disk".
const char* const kBlankSda2 = "26 21 8:2 / /mnt/my\\040disk rw - ext4 /dev/sda2 rw";
// 0:45 matches no number in the device tree, so the source /dev/sda2 is the only tie to the drive.
const char* const kBtrfsSda2 = "27 21 0:45 / /data rw,relatime - btrfs /dev/sda2 rw,space_cache";
const char* const kProc = "28 21 0:21 / /proc rw,relatime - proc proc rw";
const char* const kUnknownSdc = "29 21 8:32 / /mnt/sdc rw - ext4 /dev/sdc rw";

// Mounts of one file system carry the same figure: "/" and "/srv/bind" are both 8:1 with 4000, so
// a double count would show as 8000.
std::map<std::string, std::uint64_t> usedOfEveryMount()
{
    return {{"/", 4000},           {"/home", 6000}, {"/mnt/whole", 7000}, {"/srv/bind", 4000},
            {"/mnt/other", 9000}, {"/mnt/my disk", 6000}, {"/data", 6000}, {"/proc", 0},
            {"/mnt/sdc", 3000}};
}

class DriveUsageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes running side by side out of each other's tree; what
        // an earlier run with the same id left is cleared first.
        root_ = fs::temp_directory_path() / ("drive-usage-" + std::to_string(::getpid()));
        fs::remove_all(root_);
        addDevice("devices/block/sda", "8:0", false);
        addDevice("devices/block/sda/sda1", "8:1", true);
        addDevice("devices/block/sda/sda2", "8:2", true);
        fs::create_directories(root_ / "devices/block/sda/queue");  // not a partition
        addDevice("devices/block/sdb", "8:16", false);
        addDevice("devices/block/sdb/sdb1", "8:17", true);
        fs::create_directories(root_ / "dev/block");
        // The targets are relative to dev/block, so two steps up lead back to root_. 8:2 gets no
        // link: it can be found only as a folder below sda.
        fs::create_directory_symlink("../../devices/block/sda", root_ / "dev/block/8:0");
        fs::create_directory_symlink("../../devices/block/sda/sda1", root_ / "dev/block/8:1");
        fs::create_directory_symlink("../../devices/block/sdb", root_ / "dev/block/8:16");
    }
    void TearDown() override { fs::remove_all(root_); }

    void addDevice(const std::string& folder, const std::string& number, bool partition)
    {
        fs::create_directories(root_ / folder);
        std::ofstream(root_ / folder / "dev") << number << "\n";
        if (partition) {
            std::ofstream(root_ / folder / "partition") << "1\n";
        }
    }

    fs::path writeTable(const std::vector<std::string>& lines)
    {
        const fs::path path = root_ / "mountinfo";
        // Opening truncates, so each case replaces the table of the one before. The stream is
        // closed on return, which puts the text on disk before the table is read.
        std::ofstream out(path);
        for (const std::string& line : lines) {
            out << line << "\n";
        }
        return path;
    }

    fs::path root_;
};

TEST_F(DriveUsageTest, DriveCountsTheUsedBytesOfItsMountedFileSystemsElseItsSize)
{
    struct DriveSizeCase {
        const char* name;
        unsigned minor = 0;  // of major 8: the device served
        std::vector<std::string> mounts;
        // A case that names its own map replaces this one whole: mount points it leaves out then
        // have no answer.
        std::map<std::string, std::uint64_t> used = usedOfEveryMount();
        bool noTable = false;
        std::uint64_t expected = 0;
    };
    // With only "/srv/bind" answering, "/" gives nothing and the bind mount still supplies 4000.
    // For 8:1 alone, the 6000 of /home stays out of the sum.
    const std::vector<DriveSizeCase> cases = {
        {.name = "nothing of the drive mounted: the device size",
         .mounts = {kProc, kOtherSdb1, "not a mount line", ""},
         .expected = kDeviceBytes},
        {.name = "one partition mounted", .mounts = {kProc, kRootSda1}, .expected = 4000},
        {.name = "two partitions mounted", .mounts = {kRootSda1, kHomeSda2}, .expected = 10000},
        {.name = "the whole disk mounted", .mounts = {kWholeSda}, .expected = 7000},
        {.name = "a bind mount counts once", .mounts = {kRootSda1, kBindSda1}, .expected = 4000},
        {.name = "a file system listed twice counts once",
         .mounts = {kRootSda1, kHomeSda2, kRootSda1},
         .expected = 10000},
        {.name = "a mount of another disk is not counted", .mounts = {kOtherSdb1, kRootSda1}, .expected = 4000},
        {.name = "a mount point with a blank is asked by its real name", .mounts = {kBlankSda2}, .expected = 6000},
        {.name = "an anonymous device number is matched by its source", .mounts = {kBtrfsSda2}, .expected = 6000},
        {.name = "a mount that cannot be asked leaves the count to another mount of it",
         .mounts = {kRootSda1, kBindSda1},
         .used = {{"/srv/bind", 4000}},
         .expected = 4000},
        {.name = "only empty file systems: the device size",
         .mounts = {kRootSda1},
         .used = {{"/", 0}},
         .expected = kDeviceBytes},
        {.name = "a partition served alone counts only itself",
         .minor = 1,
         .mounts = {kRootSda1, kHomeSda2},
         .expected = 4000},
        {.name = "a device sysfs does not know is matched by its number",
         .minor = 32,
         .mounts = {kRootSda1, kUnknownSdc},
         .expected = 3000},
        {.name = "no mount table: the device size", .mounts = {kRootSda1}, .noTable = true, .expected = kDeviceBytes},
    };
    for (const DriveSizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path table = writeTable(c.mounts);
        DriveSizingSources sources;
        sources.mountTablePath = c.noTable ? (root_ / "missing").string() : table.string();
        sources.sysfsRoot = root_.string();
        // No value means the mount could not be asked, which differs from an answer of 0 for an
        // empty file system.
        sources.usedBytes = [&c](const std::string& mountPoint) -> std::optional<std::uint64_t> {
            const auto found = c.used.find(mountPoint);
            return found == c.used.end() ? std::nullopt : std::optional<std::uint64_t>(found->second);
        };
        EXPECT_EQ(driveProgressBytes(makedev(8, c.minor), kDeviceBytes, sources), c.expected);
    }
}

TEST(StatvfsUsedBytesTest, AnsweredForAMountedPathOnly)
{
    EXPECT_TRUE(statvfsUsedBytes("/").has_value());
    EXPECT_FALSE(statvfsUsedBytes("/nonexistent/vantrel-mount").has_value());
}

}  // namespace
}  // namespace platform::scsi
