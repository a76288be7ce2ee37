// The records of the maker's targets: disk capacities in units of 1024, the
// wipe flags and the rows they hide, the power schedule with and without its
// recurrence, the relay texts of arrays and numbers, and the power operation
// words.
#include "cim/core/ValueBuilders.h"
#include "commands/system/DiskInfoRecord.h"
#include "commands/system/PowerOperationWords.h"
#include "commands/system/PowerSchedulerRecord.h"
#include "commands/system/VESKRecord.h"
#include "wsman/CIMInstance.h"

#include "PrintedRecord.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Tests the records of disks, power schedules and relays together with the small text converters
// behind their fields. Converter tests run tables of input and expected text, while record tests
// fill an info struct or a CIM instance, build a dispatcher and compare its printed and JSON
// forms. Rows left out of the short text are looked for again in the verbose text or in JSON,
// which shows that the value was hidden and not lost.
TEST(MakerRecordsTest, DiskCapacityAndWipeFlagTexts)
{
    // One raw value is fed to both converters, so a row holds the capacity text and the flag text
    // expected for the same input.
    struct DiskTextCase {
        std::optional<std::string> value;
        const char* capacity;
        const char* flag;
    };
    // Values below 1024 stay whole bytes; larger ones are divided by 1024 per unit and get four
    // decimals. 1536 / 1024 gives 1.5000 KB, and 7 << 19 is 3670016, or 3.5 * 1024 * 1024. A
    // leading space and trailing words are tolerated, but "abc" reads as 0 Bytes while "0" reads
    // as Unknown, so the two must stay distinguishable. For the flag, "1" is Yes, "0" Unknown and
    // the other present texts No. The LL suffix keeps the larger shifts from overflowing int.
    const DiskTextCase cases[] = {
        {std::nullopt, "N/A", "N/A"},
        {"0", "Unknown", "Unknown"},
        {"1", "1 Bytes", "Yes"},
        {"512", "512 Bytes", "No"},
        {"1536", "1.5000 KB", "No"},
        {std::to_string(7LL << 19), "3.5000 MB", "No"},
        {std::to_string(7LL << 29), "3.5000 GB", "No"},
        {std::to_string(7LL << 39), "3.5000 TB", "No"},
        {" 2048 blocks", "2.0000 KB", "No"},
        {"abc", "0 Bytes", "No"},
        {"-5", "-5 Bytes", "No"},
    };
    for (const DiskTextCase& row : cases) {
        SCOPED_TRACE(row.value.value_or("absent"));
        EXPECT_EQ(diskCapacityText(row.value), row.capacity);
        EXPECT_EQ(wipeFlagText(row.value), row.flag);
    }
}

TEST(MakerRecordsTest, DiskRowsLeftOutWithoutVerbose)
{
    pelk::DiskDriveInfo info;
    info.DeviceID = "Disk1";
    info.DiskCapacity = "0";
    info.IsDiskWipeSupported = "1";
    const DiskInfo_Dispatcher record = makeDiskInfoDispatcher(info, 1);
    const std::string quiet = printed(record, false);
    // rfind() with position 0 can match only at the start, so this is a prefix test. It also shows
    // that Instance ID prints "N/A" without verbose although it was never set.
    EXPECT_EQ(quiet.rfind("\nDisk Information Instance 1\nInstance ID                 : N/A\n", 0), 0u);
    EXPECT_NE(quiet.find("Device ID                   : Disk1\n"), std::string::npos);
    // A capacity of "0" is present but reads "Unknown", which is enough to hide its row in the
    // short text; the verbose text and the JSON still carry it.
    EXPECT_EQ(quiet.find("DiskCapacity"), std::string::npos);
    EXPECT_NE(quiet.find("IsDiskWipeSupported         : Yes\n"), std::string::npos);
    EXPECT_EQ(quiet.find("DiskWipeEnabledState"), std::string::npos);
    const std::string verbose = printed(record, true);
    EXPECT_NE(verbose.find("DiskCapacity                : Unknown\n"), std::string::npos);
    EXPECT_NE(verbose.find("DiskWipeEnabledState        : N/A\n"), std::string::npos);

    Json::Value json;
    record.toJson(json);
    EXPECT_EQ(json["DiskCapacity"], "Unknown");
    EXPECT_EQ(json["InstanceNumber"], 1);
    EXPECT_EQ(json["@odata.type"], "#DiskInfo.v1_0_0.DiskInfo");
}

TEST(MakerRecordsTest, PowerScheduleWithItsRecurrence)
{
    pelk::PowerScheduleInfo info;
    info.Name = "N1";
    // The instance number -1 passes unchanged into both the title and the JSON.
    PowerScheduler_Dispatcher plain = makePowerSchedulerDispatcher(info, -1);
    Json::Value json;
    plain.toJson(json);
    // A schedule without a recurrence has no Periodic key at all, whereas a plain absent field
    // such as ElementName reads "N/A".
    EXPECT_FALSE(json.isMember("Periodic"));
    EXPECT_EQ(json["ElementName"], "N/A");
    EXPECT_EQ(json["InstanceNumber"], -1);
    EXPECT_EQ(printed(plain, false), "\nPower Scheduler Instance -1\nName                        : N1\n");

    // The optional must be given a value before the next line reaches through it; dereferencing it
    // while empty is undefined.
    info.Periodic = pelk::PeriodicRecurrenceInfo{};
    info.Periodic->Name = "Weekdays";
    const PowerScheduler_Dispatcher periodic = makePowerSchedulerDispatcher(info, 0);
    // Starts from an empty value so that keys of the plain record cannot satisfy the checks below.
    json = Json::Value();
    periodic.toJson(json);
    EXPECT_EQ(json["Periodic"]["Name"], "Weekdays");
    EXPECT_EQ(json["Periodic"]["InstanceID"], "N/A");
    EXPECT_NE(printed(periodic, false).find("\nPeriodic Recurrence:\n    Name                    : Weekdays\n"),
              std::string::npos);
}

TEST(MakerRecordsTest, PowerScheduleShowsItsOperation)
{
    struct Row {
        const char* name;
        pelk::OptionalText operation;
        const char* shown;
    };
    // A name is added only when the whole text is a number: "8" becomes "8 - Off - Soft", but "8x"
    // is shown untouched. The word converter tested at the end is different and reduces "12x" to
    // "12".
    const Row rows[] = {
        {.name = "code", .operation = "8", .shown = "8 - Off - Soft"},
        {.name = "code without a name", .operation = "40000", .shown = "40000 - Vendor Specific"},
        {.name = "firmware text", .operation = "standby", .shown = "standby"},
        {.name = "number and more", .operation = "8x", .shown = "8x"},
        {.name = "absent", .operation = std::nullopt, .shown = "N/A"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        pelk::PowerScheduleInfo info;
        info.Name = "N1";
        info.PowerOperation = row.operation;
        const PowerScheduler_Dispatcher record = makePowerSchedulerDispatcher(info, 0);
        Json::Value json;
        record.toJson(json);
        EXPECT_EQ(json["PowerOperation"], row.shown);
        const std::string line = std::string("Power Operation             : ") + row.shown + "\n";
        EXPECT_NE(printed(record, true).find(line), std::string::npos);
        // Without verbose the row appears exactly when the operation was given, so the "N/A" line
        // of the absent case must be missing.
        EXPECT_EQ(printed(record, false).find(line) != std::string::npos, row.operation.has_value());
    }
}

TEST(MakerRecordsTest, RelayTextsOfArraysAndNumbers)
{
    pelk::CCIMInstance relay(pelk::CCIMObjectPath("root/cimv2", "VESKInformation"));
    // Array elements are joined with a space after each one, including the last, hence the
    // expected "a b " with its trailing blank.
    relay.setProperty("HostName", pelk::stringVectorData({"a", "b"}));
    relay.setProperty("VeskServerFQDN", pelk::CCIMData::fromString("relay.example"));
    // A boolean is neither text, array nor number, so it reads "N/A", the same as VeskServerPort,
    // which is never set. Both rows are then missing from the short text.
    relay.setProperty("VeskLocalPort", pelk::boolData(true));
    const VESK_Dispatcher record = makeVESKDispatcher(relay, 0);
    Json::Value json;
    record.toJson(json);
    EXPECT_EQ(json["HostName"], "a b ");
    EXPECT_EQ(json["VeskServerFQDN"], "relay.example");
    EXPECT_EQ(json["VeskLocalPort"], "N/A");
    EXPECT_EQ(json["VeskServerPort"], "N/A");
    EXPECT_EQ(json["@odata.id"], "/DASH/v1/VESKCollection/VESK");
    EXPECT_EQ(printed(record, false), "\nVESK Instance 0\nHostname                    : a b \n"
                                      "VESK Server FQDN            : relay.example\n");
}

TEST(MakerRecordsTest, PowerOperationWords)
{
    // Words match in all lower or all upper case, but the mixed "oFF" is returned as given.
    // Leading digits are taken as the code, so "12x" gives "12". A negative number, a number too
    // large for 32 bits and a word that is not known come back unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"off", "8"},  {"OFF", "8"},   {"oFF", "oFF"},     {"cycleoffsoft", "15"}, {"restart", "14"},
        {"7", "7"},    {"12x", "12"},  {"standby", "standby"}, {"-3", "-3"},       {"99999999999", "99999999999"},
    };
    for (const auto& [word, text] : cases) {
        SCOPED_TRACE(word);
        EXPECT_EQ(powerOperationText(word), text);
    }
    EXPECT_EQ(powerOperationCode("on"), 2);
    EXPECT_EQ(powerOperationCode("hibernate"), 7);
    // -1 marks a word without a code, so callers must test for it before using the result as an
    // operation.
    EXPECT_EQ(powerOperationCode("nothing"), -1);
}

}  // namespace
}  // namespace vantrel
