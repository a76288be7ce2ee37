// The record log, log entry and indicator LED records as text and as JSON:
// which rows a missing value hides, the "N/A" of absent counts and lists, the
// full width of the record counts, and how record data is split.
#include "commands/hardware/IndicatorLEDRecord.h"
#include "commands/profiles/RecordLogRecord.h"
#include "commands/system/LogEntryRecord.h"
#include "commands/system/LogEntryRecordData.h"
#include "tests/unit/commands/PrintedRecord.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Checks three record kinds, plus the helpers that split and look up log entry data, against
// literal expected output. Fixture functions build filled info structs by value, so a test can
// blank or reset fields without touching another test. A maker function turns the info and an
// instance number into a dispatcher, which is then read through printed(), whose flag selects
// verbose text, or through toJson(). The two outputs treat missing values differently: an empty
// text, an absent optional and an empty list each have their own outcome, so the tests set them
// separately.
pelk::RecordLogInfo systemLog()
{
    pelk::RecordLogInfo info;
    info.InstanceID = "LOG:1";
    info.ElementName = "System event log";
    info.Name = "SEL";
    info.EnabledStateText = "Enabled";
    info.LogStateText = "Normal";
    info.OverwritePolicyText = "Wraps When Full";
    info.OperationalStatusTexts = std::vector<std::string>{"OK"};
    info.CurrentNumberOfRecords = 120;
    return info;
}

// Empty and absent are different inputs here. An empty ElementName keeps its row with nothing
// after the colon, while the reset LogStateText loses its row without verbose. Health State is the
// exception: it prints "N/A" even in the short text although the fixture never sets it.
TEST(RecordLogRecordTest, TextHidesAbsentRowsButShowsHealthAndEmptyValues)
{
    pelk::RecordLogInfo info = systemLog();
    info.ElementName = "";
    info.OverwritePolicyText = "";
    info.LogStateText.reset();
    EXPECT_EQ(printed(makeRecordLogDispatcher(info, 0), false),
              "\nRecord Log Instance 0\n"
              "Element Name                      : \n"
              "Enabled State                     : Enabled\n"
              "Health State                      : N/A\n"
              "Instance ID                       : LOG:1\n"
              "Name                              : SEL\n"
              "Overwrite Policy                  : \n"
              "Current Number Of Records         : 120\n"
              "Operational Status                : OK\n");
    // A health text of "Unknown" is printed as it stands. The empty status list reads "N/A" in
    // verbose text, whereas the JSON test below expects an empty array for the same input.
    info.HealthStateText = "Unknown";
    info.OperationalStatusTexts = std::vector<std::string>{};
    EXPECT_EQ(printed(makeRecordLogDispatcher(info, 3), true),
              "\nRecord Log Instance 3\n"
              "Element Name                      : \n"
              "Enabled State                     : Enabled\n"
              "Health State                      : Unknown\n"
              "Instance ID                       : LOG:1\n"
              "Log State                         : N/A\n"
              "Name                              : SEL\n"
              "Overwrite Policy                  : \n"
              "Requested State                   : N/A\n"
              "Current Number Of Records         : 120\n"
              "Max Number Of Records             : N/A\n"
              "Operational Status                : N/A\n");
}

TEST(RecordLogRecordTest, JsonKeepsTheFullWidthOfTheCounts)
{
    pelk::RecordLogInfo info = systemLog();
    info.ElementName = "";
    info.OverwritePolicyText = "";
    info.OperationalStatusTexts = std::vector<std::string>{};
    // 4294967296 is 2^32, the first value that 32 bits cannot hold; a narrowing conversion would
    // turn it into 0.
    info.CurrentNumberOfRecords = 4294967296ULL;
    // 18446744073709551615 is 2^64 - 1. Passing it through a signed 64-bit type would give -1, and
    // a double would round it up to 2^64, so the count has to stay unsigned 64-bit all the way to
    // the output.
    info.MaxNumberOfRecords = 18446744073709551615ULL;
    Json::Value out;
    makeRecordLogDispatcher(info, 2).toJson(out);
    EXPECT_EQ(out["@odata.id"], "/DASH/v1/RecordLogCollection/RecordLog");
    EXPECT_EQ(out["@odata.type"], "#RecordLog.v1_0_0.RecordLog");
    EXPECT_EQ(out["Name"], "SEL");
    EXPECT_EQ(out["HealthState"], "N/A");
    // JSON drops the key of an empty text, where the printed record keeps the row. The check uses
    // isMember() because operator[] on a non-const Json::Value would itself insert a null member.
    EXPECT_FALSE(out.isMember("ElementName"));
    EXPECT_FALSE(out.isMember("OverwritePolicy"));
    EXPECT_EQ(out["OperationalStatus"], Json::Value(Json::arrayValue));
    EXPECT_EQ(out["CurrentNumberOfRecords"].asUInt64(), 4294967296ULL);
    EXPECT_EQ(out["MaxNumberOfRecords"].asUInt64(), 18446744073709551615ULL);
    EXPECT_EQ(out["InstanceNumber"].asInt(), 2);
    EXPECT_NE(printed(makeRecordLogDispatcher(info, 2), false)
                  .find("Max Number Of Records             : 18446744073709551615\n"),
              std::string::npos);

    // The same Json::Value is filled a second time, so toJson() must overwrite the number and the
    // array left by the first call. An absent list becomes the string "N/A", not the empty array
    // that an empty list gives.
    info.CurrentNumberOfRecords.reset();
    info.OperationalStatusTexts.reset();
    makeRecordLogDispatcher(info, 2).toJson(out);
    EXPECT_EQ(out["CurrentNumberOfRecords"], "N/A");
    EXPECT_EQ(out["OperationalStatus"], "N/A");
}

// Covers splitRecordData(), which cuts at tabs, and recordDataValue(), which turns the third field
// into a message or "N/A".
TEST(LogEntryRecordDataTest, SplittingAndThePlatformMessageField)
{
    struct Row {
        const char* name;
        const char* data;
        std::vector<std::string> fields;
    };
    // The number of fields is the number of tabs plus one, and empty fields are kept. So "a\tb\t"
    // gives three fields with an empty last one, and an empty string gives one empty field.
    // Dropping empties would shift later fields and break the lookup by position.
    const Row table[] = {
        {.name = "one field", .data = "System boot", .fields = {"System boot"}},
        {.name = "empty", .data = "", .fields = {""}},
        {.name = "three", .data = "a\tb\tPLAT0001", .fields = {"a", "b", "PLAT0001"}},
        {.name = "empty between tabs", .data = "a\t\tc", .fields = {"a", "", "c"}},
        {.name = "final tab", .data = "a\tb\t", .fields = {"a", "b", ""}},
        {.name = "only tabs", .data = "\t\t", .fields = {"", "", ""}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(splitRecordData(row.data), row.fields);
    }
    // The third field names a platform message of the registry; anything else reads "N/A".
    for (const std::optional<std::string>& data :
         {std::optional<std::string>{}, std::optional<std::string>{"N/A"}, std::optional<std::string>{"a\tb"},
          std::optional<std::string>{"a\tb\tINTRUSION"}, std::optional<std::string>{"a\tb\tPLAT0023"}}) {
        // The inputs fail in different ways: no data at all, a single field, only two fields, a
        // third field without the PLAT prefix, and a PLAT number that has no message.
        EXPECT_EQ(recordDataValue(data), "N/A");
    }
    // A fourth field does not disturb the lookup of the third.
    EXPECT_EQ(recordDataValue("a\tb\tPLAT0001\td"), "Memory Init Exit.");
    // The number needs no zero padding: PLAT13 is found just as the four-digit PLAT0001 is.
    EXPECT_EQ(recordDataValue("a\tb\tPLAT13"), "The LAN has been connected.");
}

pelk::LogEntryInfo bootEntry()
{
    pelk::LogEntryInfo info;
    info.InstanceID = "ENTRY:1";
    info.LogInstanceID = "LOG:1";
    info.LogName = "System event log";
    info.RecordID = "1";
    // This value must not show up anywhere: the record composes its element name from LogName and
    // RecordID, giving "System event log Entry 1".
    info.ElementName = "ignored";
    info.CreationTimeStamp = pelk::CCIMDateTime("20240502080000.000000+000");
    info.RecordFormat = "string";
    info.RecordData = "x\ty\tPLAT0001";
    info.PerceivedSeverityText = "Information";
    info.MessageArguments = std::vector<std::string>{"BIOS", "A02"};
    return info;
}

// The short text is compared whole, so an extra row would fail as well as a missing one. The time
// stamp is reformatted to 2024/05/02 08:00:00, the tabs of the record data are printed raw, and
// the second message argument goes on its own line, indented 32 columns to stand under the first.
TEST(LogEntryRecordTest, TextRowsAndTheAlwaysPrintedSeverity)
{
    EXPECT_EQ(printed(makeLogEntryDispatcher(bootEntry(), 0, "N/A"), false),
              "\nLogEntry Instance 0\n"
              "Creation Time Stamp           : 2024/05/02 08:00:00\n"
              "Element Name                  : System event log Entry 1\n"
              "Instance ID                   : ENTRY:1\n"
              "Log InstanceID                : LOG:1\n"
              "Log Name                      : System event log\n"
              "Record ID                     : 1\n"
              "Record Format                 : string\n"
              "Record Data                   : x\ty\tPLAT0001\n"
              "Message Arguments             : BIOS,\n"
              "                                A02\n"
              "Perceived Severity            : Information\n");
    // With a LogName but no RecordID the element name cannot be composed, so its row is hidden.
    // Perceived Severity still prints "N/A" without verbose, unlike the other absent values.
    pelk::LogEntryInfo bare;
    bare.LogName = "System event log";
    EXPECT_EQ(printed(makeLogEntryDispatcher(bare, 4, "N/A"), false),
              "\nLogEntry Instance 4\n"
              "Log Name                      : System event log\n"
              "Perceived Severity            : N/A\n");
    const std::string verbose = printed(makeLogEntryDispatcher(bare, 4, "N/A"), true);
    EXPECT_NE(verbose.find("Creation Time Stamp           : N/A\n"), std::string::npos);
    EXPECT_NE(verbose.find("Element Name                  : N/A\n"), std::string::npos);
    EXPECT_NE(verbose.find("Message Arguments             : N/A\n"), std::string::npos);
}

TEST(LogEntryRecordTest, JsonKeys)
{
    Json::Value out;
    // The third maker argument is the already looked-up message. It comes out unchanged as
    // RecordDataValue, so the maker does not derive it from the entry's own record data, which
    // holds PLAT0001.
    makeLogEntryDispatcher(bootEntry(), 1, "Boot completed").toJson(out);
    EXPECT_EQ(out["@odata.id"], "/DASH/v1/LogEntryCollection/LogEntry");
    EXPECT_EQ(out["@odata.type"], "#LogEntry.v1_0_0.LogEntry");
    // Name is the fixed word "LogEntry" here, while the record log test above gets its Name from
    // the info.
    EXPECT_EQ(out["Name"], "LogEntry");
    EXPECT_EQ(out["ElementName"], "System event log Entry 1");
    // JSON keeps the time stamp in its raw CIM form, fraction and offset included; only the text
    // output reformats it.
    EXPECT_EQ(out["CreationTimeStamp"], "20240502080000.000000+000");
    EXPECT_EQ(out["MessageArguments"][1], "A02");
    EXPECT_EQ(out["PerceivedSeverity"], "Information");
    EXPECT_EQ(out["OwingEntity"], "N/A");
    EXPECT_EQ(out["RecordDataValue"], "Boot completed");
    EXPECT_EQ(out["InstanceNumber"].asInt(), 1);
    EXPECT_FALSE(out.isMember("@odata.context"));

    // The reverse of the bare entry in the text test: a RecordID without a LogName also yields
    // "N/A", so both parts are required.
    pelk::LogEntryInfo bare;
    bare.RecordID = "7";
    Json::Value empty;
    makeLogEntryDispatcher(bare, 0, "N/A").toJson(empty);
    EXPECT_EQ(empty["ElementName"], "N/A") << "without LogName";
    EXPECT_EQ(empty["MessageArguments"], "N/A");
    EXPECT_EQ(empty["PerceivedSeverity"], "N/A");
    EXPECT_EQ(empty["CreationTimeStamp"], "N/A");
}

pelk::IndicatorLEDInfo powerLED()
{
    pelk::IndicatorLEDInfo info;
    info.Name = "Power LED";
    info.ElementName = "Power light";
    info.ColorText = "Green";
    // An empty activation state has three outcomes in the tests below: no row in the short text,
    // "N/A" in verbose text, and no key in JSON.
    info.ActivationStateText = "";
    // "Unknown" is there to be filtered: the short text lists only "Powered On", while JSON keeps
    // both entries.
    info.IndicatedConditionsTexts = std::vector<std::string>{"Powered On", "Unknown"};
    info.OtherSupportedIndicatedConditionDescriptions = std::vector<std::string>{"Standby"};
    return info;
}

// Labels are padded to 46 columns. The 48-character label of the last list is cut to "Descriptio"
// when the list has entries, but printed in full, pushing the colon right, when the list is absent
// in verbose text. The title has no space before the instance number.
TEST(IndicatorLEDRecordTest, TextTitleRowsAndLists)
{
    EXPECT_EQ(printed(makeIndicatorLEDDispatcher(powerLED(), 0), false),
              "\nIndicator LED Instance0\n"
              "Name                                          : Power LED\n"
              "ElementName                                   : Power light\n"
              "Color                                         : Green\n"
              "Indicated Conditions                          : Powered On\n"
              "Other Supported Indicated Condition Descriptio: Standby\n");
    pelk::IndicatorLEDInfo info = powerLED();
    info.OtherSupportedIndicatedConditionDescriptions.reset();
    const std::string verbose = printed(makeIndicatorLEDDispatcher(info, 1), true);
    EXPECT_NE(verbose.find("\nIndicator LED Instance1\n"), std::string::npos);
    EXPECT_NE(verbose.find("Other Supported Indicated Condition Descriptions: N/A\n"), std::string::npos);
    EXPECT_NE(verbose.find("Supported Colors                              : N/A\n"), std::string::npos);
    EXPECT_NE(verbose.find("ActivationState                               : N/A\n"), std::string::npos);
    // IdentifyingDescriptions gets no row even in verbose text; it appears only as a JSON key,
    // checked below.
    EXPECT_EQ(verbose.find("IdentifyingDescriptions"), std::string::npos);
}

TEST(IndicatorLEDRecordTest, JsonKeys)
{
    Json::Value out;
    makeIndicatorLEDDispatcher(powerLED(), 0).toJson(out);
    EXPECT_EQ(out["@odata.id"], "/DASH/v1/IndicatorLEDCollection/IndicatorLED");
    EXPECT_EQ(out["@odata.type"], "#IndicatorLED.v1_0_0.IndicatorLED");
    EXPECT_EQ(out["Name"], "Power LED");
    EXPECT_EQ(out["Color"], "Green");
    EXPECT_EQ(out["HealthState"], "N/A");
    EXPECT_FALSE(out.isMember("ActivationState")) << "an empty text is left out";
    EXPECT_EQ(out["IndicatedConditions"][1], "Unknown") << "JSON keeps what the text drops";
    EXPECT_EQ(out["OtherSupportedIndicatedConditionDescriptions"][0], "Standby");
    // None of these is set by the fixture, so each must read "N/A". A missing key would come back
    // as null and fail the comparison, so this also proves that the keys are present.
    for (const char* key : {"SupportedActivationStates", "SupportedControlModes", "SupportedColors",
                            "OtherSupportedColorDescriptions", "SupportedControlPatterns", "IdentifyingDescriptions",
                            "OperationalStatus", "PowerManagementCapabilities", "StatusDescriptions"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(out[key], "N/A");
    }
    EXPECT_EQ(out["InstanceNumber"].asInt(), 0);
}

}  // namespace
}  // namespace vantrel
