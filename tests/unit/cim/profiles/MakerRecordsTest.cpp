// The maker's classes over the desktop fixture and variations of it: the
// records as the system sends them, strings only, the embedded recurrence,
// the walk that stops at an unusable value, and the supported KVM modes.
#include "cim/core/ValueBuilders.h"
#include "cim/core/SecondaryRead.h"
#include "cim/profiles/KVMModes.h"
#include "cim/profiles/MakerRecords.h"
#include "wsman/CIMString.h"
#include "wsman/ValueErrors.h"
#include "wsman/PelkError.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

// Pins what the untouched desktop fixture yields for three record types. The later tests alter
// this same fixture, so a change to its relay, disk or schedule rows shows up here first.
TEST(MakerRecordsTest, RecordsOfTheDesktop)
{
    auto client = clientOf(desktopRoot());
    const std::vector<VESKInfo> relays = getVESKInformation(client.get());
    // The size is asserted, not merely expected, because indexing an empty vector in the next
    // lines would be undefined behaviour.
    ASSERT_EQ(relays.size(), 1u);
    EXPECT_EQ(relays[0].VeskServerFQDN, "relay.vesk.norvex.example");
    EXPECT_EQ(relays[0].VeskLocalPort, "16992");

    const std::vector<DiskDriveInfo> disks = collectDiskDrives(client.get());
    ASSERT_EQ(disks.size(), 2u);
    EXPECT_EQ(disks[1].DeviceID, "Disk1");
    // 7 shifted left by 39 is 3848290697216 bytes. The LL suffix keeps the shift out of 32-bit
    // int, and to_string is needed because the record holds the capacity as text.
    EXPECT_EQ(disks[1].DiskCapacity, std::to_string(7LL << 39));
    EXPECT_EQ(disks[1].IsDiskWipeSupported, "1");

    const std::vector<PowerScheduleInfo> schedules = collectPowerSchedules(client.get());
    ASSERT_EQ(schedules.size(), 1u);
    EXPECT_EQ(schedules[0].Name, "Nightly");
    EXPECT_EQ(schedules[0].Datetime, "2025-01-06T23:30:00-06:00");
    EXPECT_EQ(schedules[0].PowerOperation, "8") << "a uint16, kept as its decimal text";
    EXPECT_FALSE(schedules[0].Periodic);
}

TEST(MakerRecordsTest, OnlyStringsAndTheLastOfEqualNames)
{
    Json::Value root = desktopRoot();
    // Redeclaring the property as uint64 makes the fixture send numbers where the record expects a
    // string. Both disks must still be listed, with the capacity absent: a value of the wrong type
    // costs one field, while a null value ends the walk.
    root["classes"]["Vorn_DiskDrive"]["properties"]["DiskCapacity"] = "uint64";
    rows(root, "Vorn_DiskDrive")[0]["DiskCapacity"] = 1024;
    rows(root, "Vorn_DiskDrive")[1]["DiskCapacity"] = 2048;
    auto client = clientOf(root);
    const std::vector<DiskDriveInfo> disks = collectDiskDrives(client.get());
    ASSERT_EQ(disks.size(), 2u);
    EXPECT_FALSE(disks[0].DiskCapacity);

    CCIMInstance relay(CCIMObjectPath("root/cimv2", kVESKInformationClass));
    relay.setProperty("HostName", CCIMData::fromString("first"));
    // A later property whose name differs only in case must not replace the value already given
    // under the exact name, so HostName stays "first".
    relay.setProperty("hostname", CCIMData::fromString("other case"));
    // A one-element string array is still not a string, so "443" is not unwrapped and the port
    // stays absent.
    relay.setProperty("VeskServerPort", stringVectorData({"443"}));
    const VESKInfo info = makeVESKInfo(relay);
    EXPECT_EQ(info.HostName, "first");
    EXPECT_FALSE(info.VeskServerPort);
}

TEST(MakerRecordsTest, NullValueStopsTheWalkWithTheRecordsReadSoFar)
{
    Json::Value root = desktopRoot();
    // The null sits in the second of two disks, so the expected count of 1 shows that the first
    // record survives and that no exception reaches the caller.
    rows(root, "Vorn_DiskDrive")[1]["Name"] = Json::Value::null;
    auto client = clientOf(root);
    EXPECT_EQ(collectDiskDrives(client.get()).size(), 1u);

}

TEST(MakerRecordsTest, PeriodicRecurrenceFromTheEmbeddedInstance)
{
    CCIMInstance recurrence(CCIMObjectPath("root/cimv2", "Vorn_PeriodicRecurrence"));
    recurrence.setProperty("InstanceID", CCIMData::fromString("Vorn:Periodic:1"));
    recurrence.setProperty("Name", CCIMData::fromString("Weekdays"));
    CCIMInstance schedule(CCIMObjectPath("root/cimv2", kPowerSchedulerClass));
    schedule.setProperty("Name", CCIMData::fromString("N1"));
    // The recurrence travels as an instance inside the schedule's own property, so building the
    // nested record takes no further request to a client. ElementName was never set on it and must
    // come out absent, not as an empty string.
    schedule.setProperty("Periodic", instanceData(recurrence));
    const PowerScheduleInfo info = makePowerScheduleInfo(schedule);
    ASSERT_TRUE(info.Periodic);
    EXPECT_EQ(info.Periodic->InstanceID, "Vorn:Periodic:1");
    EXPECT_EQ(info.Periodic->Name, "Weekdays");
    EXPECT_FALSE(info.Periodic->ElementName);
}

TEST(MakerRecordsTest, NoInstanceIsNoFailure)
{
    Json::Value root = desktopRoot();
    // Only the instances are removed from the namespace. An enumeration that finds nothing has to
    // give empty lists and a plain false, without raising an error.
    root["namespaces"]["root/cimv2"].removeMember("Vorn_DiskDrive");
    root["namespaces"]["root/cimv2"].removeMember("Vorn_KVMCapabilities");
    auto client = clientOf(root);
    EXPECT_TRUE(collectDiskDrives(client.get()).empty());
    EXPECT_TRUE(getSupportedKVMModes(client.get()).empty());
    EXPECT_FALSE(isWinREKVMSupported(client.get()));
}

TEST(MakerRecordsTest, SupportedKVMModes)
{
    struct KVMModeCase {
        const char* name;
        std::vector<std::string> modes;
        std::vector<std::string> names;
        bool winRE;
    };
    // Names are looked up by number, but WinRE support goes by the exact text. "05" and " 5x" both
    // read as 5 and are named WinREKVM, yet only "5" reports support. Text without a number, or
    // with one too large, gives no name at all, while 0 and 6 give an empty name, so the name list
    // can be shorter than the mode list.
    const KVMModeCase cases[] = {
        {"desktop", {"3", "4", "5"}, {"BootToBios", "OnDemandKVM", "WinREKVM"}, true},
        {"leading zero", {"05"}, {"WinREKVM"}, false},
        {"other and unknown", {"1", "2"}, {"Other", "Unknown"}, false},
        {"no number, too large", {"abc", "99999999999"}, {}, false},
        {"outside the table", {"0", "6", " 5x"}, {"", "", "WinREKVM"}, false},
    };
    for (const KVMModeCase& row : cases) {
        SCOPED_TRACE(row.name);
        Json::Value root = desktopRoot();
        Json::Value list(Json::arrayValue);
        for (const std::string& mode : row.modes) {
            list.append(mode);
        }
        rows(root, "Vorn_KVMCapabilities")[0]["SupportedKVMModes"] = list;
        auto client = clientOf(root);
        // The raw modes come back exactly as sent, including entries such as "abc" that have no
        // name.
        EXPECT_EQ(getSupportedKVMModes(client.get()), row.modes);
        EXPECT_EQ(getSupportedKVMModeNames(client.get()), row.names);
        EXPECT_EQ(isWinREKVMSupported(client.get()), row.winRE);
    }
}

TEST(MakerRecordsTest, KVMModesOfAFailedEnumerationAreAFailedReadNotNoModes)
{
    auto client = clientOf(desktopRoot());
    // An unreachable destination counts as having no modes, whereas the default fault used below
    // is a failed read that the caller must hear about.
    client->addFault(kKVMCapabilitiesClass, "Enumerate", testing::FaultKind::destinationUnreachable);
    EXPECT_TRUE(getSupportedKVMModeNames(client.get()).empty());
    auto failing = clientOf(desktopRoot());
    failing->addFault(kKVMCapabilitiesClass, "Enumerate");
    EXPECT_THROW(getSupportedKVMModeNames(failing.get()), ECIMError);
    // The log's presence changes the outcome: the same call on the same client threw just before,
    // and now returns an empty list and leaves one entry in the log. The throwing check must
    // therefore stay above this declaration.
    FailedReadLog log;
    EXPECT_TRUE(getSupportedKVMModeNames(failing.get()).empty());
    EXPECT_EQ(log.take().size(), 1U);
}

}  // namespace
}  // namespace pelk
