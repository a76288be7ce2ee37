// Record log and log entry records over the desktop fixture and variations
// of it: the policy, state and severity texts, the full width of the record
// counts, values the system sends in the wrong form, and how a failed
// enumeration differs from an empty one.
#include "cim/core/ValueMaps.h"
#include "cim/profiles/LogValueMaps.h"
#include "cim/profiles/RecordLogInfo.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

TEST(LogValueMapsTest, EveryRangeOfTheTables)
{
    struct Row {
        const char* name;
        // A plain function pointer lets one table drive all three maps, which share the signature
        // from a 16-bit code to a string.
        std::string (*map)(std::uint16_t);
        std::uint16_t code;
        const char* text;
    };
    // The tables treat unlisted codes differently. The policy table has gaps, such as 1, 3 and 6,
    // that give empty text before its reserved range. The state table is reserved right from 5 on,
    // with the vendor range starting at 32768. The severity table has no reserved range, so 8 and
    // 65535 are both empty.
    const Row table[] = {
        {.name = "policy unknown", .map = overwritePolicyText, .code = 0, .text = "Unknown"},
        {.name = "policy 1 empty", .map = overwritePolicyText, .code = 1, .text = ""},
        {.name = "wraps", .map = overwritePolicyText, .code = 2, .text = "Wraps When Full"},
        {.name = "policy 3 empty", .map = overwritePolicyText, .code = 3, .text = ""},
        {.name = "policy 6 empty", .map = overwritePolicyText, .code = 6, .text = ""},
        {.name = "never", .map = overwritePolicyText, .code = 7, .text = "Never Overwrites"},
        {.name = "archives", .map = overwritePolicyText, .code = 8, .text = "Archives"},
        {.name = "policy dmtf", .map = overwritePolicyText, .code = 100, .text = "DMTF Reserved"},
        {.name = "policy dmtf top", .map = overwritePolicyText, .code = 32767, .text = "DMTF Reserved"},
        {.name = "policy vendor", .map = overwritePolicyText, .code = 40000, .text = "Vendor Reserved"},
        {.name = "state unknown", .map = logStateText, .code = 0, .text = "Unknown"},
        {.name = "state 1 empty", .map = logStateText, .code = 1, .text = ""},
        {.name = "normal", .map = logStateText, .code = 2, .text = "Normal"},
        {.name = "erasing", .map = logStateText, .code = 3, .text = "Erasing"},
        {.name = "not applicable", .map = logStateText, .code = 4, .text = "Not Applicable"},
        {.name = "state dmtf", .map = logStateText, .code = 5, .text = "DMTF Reserved"},
        {.name = "state vendor", .map = logStateText, .code = 32768, .text = "Vendor Reserved"},
        {.name = "severity unknown", .map = perceivedSeverityText, .code = 0, .text = "Unknown"},
        {.name = "severity other", .map = perceivedSeverityText, .code = 1, .text = "Other"},
        {.name = "information", .map = perceivedSeverityText, .code = 2, .text = "Information"},
        {.name = "warning", .map = perceivedSeverityText, .code = 3, .text = "Degraded/Warning"},
        {.name = "minor", .map = perceivedSeverityText, .code = 4, .text = "Minor"},
        {.name = "major", .map = perceivedSeverityText, .code = 5, .text = "Major"},
        {.name = "critical", .map = perceivedSeverityText, .code = 6, .text = "Critical"},
        {.name = "fatal", .map = perceivedSeverityText, .code = 7, .text = "Fatal/NonRecoverable"},
        {.name = "severity 8 empty", .map = perceivedSeverityText, .code = 8, .text = ""},
        {.name = "severity top empty", .map = perceivedSeverityText, .code = 65535, .text = ""},
    };
    for (const Row& row : table) {
        // Many rows share the same expected text, so the row name is what identifies a failing one
        // in the output.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.map(row.code), row.text);
    }
}

// The one record log after `change` edited its fixture row.
RecordLogInfo recordLogOf(const std::function<void(Json::Value&)>& change)
{
    Json::Value root = desktopRoot();
    // The edit happens on the fixture tree before the client is built from it, so a test can
    // replace or remove any property of the row.
    change(rows(root, "CIM_RecordLog")[0]);
    // The client is a temporary that is gone after this statement, so the collected records have
    // to stand on their own without it.
    auto records = collectRecordLogInfo(clientOf(root).get());
    // Expectations are used here because the ASSERT macros return without a value and so do not
    // compile in a function that returns a record.
    EXPECT_TRUE(records.has_value());
    EXPECT_EQ(records->size(), 1U);
    return records->front();
}

TEST(RecordLogInfoTest, DesktopLogWithItsTexts)
{
    auto client = clientOf(desktopRoot());
    auto records = collectRecordLogInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1U);
    // This is a reference into the collected list, so the list must stay alive and unchanged while
    // the checks below use it.
    const RecordLogInfo& log = records->front();
    EXPECT_EQ(log.InstanceID, "DASHSIM:RecordLog:System");
    EXPECT_EQ(log.MaxNumberOfRecords, 512U);
    EXPECT_EQ(log.CurrentNumberOfRecords, 4U);
    // The state and policy texts come from the maps tested above: code 4 gives "Not Applicable"
    // and policy code 2 gives "Wraps When Full".
    EXPECT_EQ(log.LogStateText, "Not Applicable");
    EXPECT_EQ(log.OverwritePolicyText, "Wraps When Full");
    EXPECT_EQ(log.EnabledStateText, "Enabled");
    EXPECT_EQ(log.HealthStateText, "OK");
    EXPECT_EQ(log.OperationalStatusTexts, (std::vector<std::string>{"OK"}));
    // One enumeration must be enough for the whole record; the texts are derived from the instance
    // already read, not from a second pass.
    EXPECT_EQ(client->countOf("Enumerate"), 1U);
}

TEST(RecordLogInfoTest, CountsKeepTheirFullUnsignedWidth)
{
    const RecordLogInfo log = recordLogOf([](Json::Value& row) {
        // 18446744073709551615 is the largest unsigned 64-bit value and would turn into -1 if it
        // passed through a signed type. The second count, 2 to the power of 32, would become 0 in
        // 32 bits. The explicit Json::UInt64 selects the unsigned 64-bit JSON value.
        row["MaxNumberOfRecords"] = Json::UInt64(18446744073709551615ULL);
        row["CurrentNumberOfRecords"] = Json::UInt64(4294967296ULL);
    });
    EXPECT_EQ(log.MaxNumberOfRecords, 18446744073709551615ULL);
    EXPECT_EQ(log.CurrentNumberOfRecords, 4294967296ULL);
}

TEST(RecordLogInfoTest, EnabledStateOtherTakesTheOtherText)
{
    struct Row {
        const char* name;
        std::function<void(Json::Value&)> change;
        std::optional<std::string> text;
    };
    // OtherEnabledState counts only while EnabledState is 1. With both set the text is "Rotating",
    // and with the state alone it falls back to "Other". When the state is missing, the text stays
    // absent even though "Rotating" was sent.
    const Row table[] = {
        {.name = "other with text",
         .change =
             [](Json::Value& row) {
                 row["EnabledState"] = 1;
                 row["OtherEnabledState"] = "Rotating";
             },
         .text = "Rotating"},
        {.name = "other alone", .change = [](Json::Value& row) { row["EnabledState"] = 1; }, .text = "Other"},
        {.name = "no state",
         .change =
             [](Json::Value& row) {
                 // The fixture row carries an enabled state of its own, so it has to be removed
                 // for this case; leaving it unedited would give "Enabled".
                 row.removeMember("EnabledState");
                 row["OtherEnabledState"] = "Rotating";
             },
         .text = std::nullopt},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(recordLogOf(row.change).EnabledStateText, row.text);
    }
}

TEST(RecordLogInfoTest, CountsSentInAnotherFormAreReadOrLeftAbsent)
{
    struct Row {
        const char* name;
        const char* type;
        Json::Value value;
        std::optional<std::uint64_t> count;
    };
    // Text is read as a number as far as its leading digits go: "640" gives 640, and "many", which
    // has none, gives 0 and not an absent count. A boolean is not converted at all and leaves the
    // count absent.
    const Row table[] = {
        {.name = "digits", .type = "string", .value = "640", .count = 640},
        {.name = "no leading digit", .type = "string", .value = "many", .count = 0},
        {.name = "boolean", .type = "boolean", .value = true, .count = std::nullopt},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        Json::Value root = desktopRoot();
        // The property type is changed on CIM_Log, the class that declares it, while the value is
        // set on the CIM_RecordLog row that inherits it. Type and value have to change together
        // for the fixture to send the intended form.
        root["classes"]["CIM_Log"]["properties"]["MaxNumberOfRecords"] = row.type;
        rows(root, "CIM_RecordLog")[0]["MaxNumberOfRecords"] = row.value;
        auto records = collectRecordLogInfo(clientOf(root).get());
        ASSERT_TRUE(records.has_value());
        EXPECT_EQ(records->front().MaxNumberOfRecords, row.count);
        // The neighbouring count keeps its fixture value of 4, which shows that an odd value in
        // one property does not disturb the rest of the record.
        EXPECT_EQ(records->front().CurrentNumberOfRecords, 4U);
    }
}

TEST(RecordLogInfoTest, DesktopEntriesAsOneFlatList)
{
    // Entries come back in one list instead of being grouped by log, so each record carries its
    // log's name and instance ID to tell where it belongs.
    auto records = collectLogEntryInfo(clientOf(desktopRoot()).get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 4U);
    const LogEntryInfo& first = records->front();
    EXPECT_EQ(first.LogName, "System event log");
    EXPECT_EQ(first.RecordID, "1");
    EXPECT_EQ(first.LogInstanceID, "DASHSIM:RecordLog:System");
    EXPECT_EQ(first.PerceivedSeverityText, "Information");
    EXPECT_EQ(first.MessageArguments, (std::vector<std::string>{"BIOS", "A02"}));
    EXPECT_EQ(first.OwningEntity, "DASHSIM");
    ASSERT_TRUE(first.CreationTimeStamp.has_value());
    EXPECT_EQ(first.CreationTimeStamp->toDisplayString(), "2024/05/02 08:00:00");
    // The last fixture entry lacks the optional properties. Its severity text must be absent too,
    // not "Unknown", because that text belongs to a severity of 0 that was actually sent.
    const LogEntryInfo& last = records->back();
    EXPECT_FALSE(last.PerceivedSeverity.has_value());
    EXPECT_FALSE(last.PerceivedSeverityText.has_value());
    EXPECT_FALSE(last.CreationTimeStamp.has_value());
    EXPECT_FALSE(last.MessageArguments.has_value());
}

TEST(RecordLogInfoTest, FailedEnumerationsAreToldApartFromEmptyOnes)
{
    auto client = clientOf(desktopRoot());
    // Each class gets its own fault, since the two collectors enumerate different classes and both
    // have to report the failure.
    client->addFault("CIM_RecordLog", "Enumerate");
    client->addFault("CIM_LogEntry", "Enumerate");
    // A failed enumeration yields no list at all, so a caller must test the optional before using
    // it and can tell "could not read" from "nothing there".
    EXPECT_FALSE(collectRecordLogInfo(client.get()).has_value());
    EXPECT_FALSE(collectLogEntryInfo(client.get()).has_value());

    Json::Value root = desktopRoot();
    // Here the enumeration succeeds but the classes have no instances, so both results hold a
    // value and that value is an empty list.
    rows(root, "CIM_RecordLog") = Json::Value(Json::arrayValue);
    rows(root, "CIM_LogEntry") = Json::Value(Json::arrayValue);
    auto empty = clientOf(root);
    auto logs = collectRecordLogInfo(empty.get());
    auto entries = collectLogEntryInfo(empty.get());
    ASSERT_TRUE(logs.has_value());
    ASSERT_TRUE(entries.has_value());
    EXPECT_TRUE(logs->empty());
    EXPECT_TRUE(entries->empty());
}

}  // namespace
}  // namespace pelk
