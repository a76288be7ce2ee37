// The sensor records as text and JSON (a numeric sensor with a unit modifier
// and a plain sensor), the reading record, and the words of the sensor
// commands: thresholds, delivery modes, numbers, the alert query and the
// address alerts are pushed to.
#include "commands/hardware/SensorRecord.h"
#include "commands/hardware/SensorWords.h"
#include "core/CommandContext.h"
#include "tests/unit/commands/PrintedRecord.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantrel {
namespace {

// Two fixtures feed makeSensorDispatcher: this one with a reading, a unit modifier and two
// thresholds, and a plain one with little more than names. The resulting records are compared as
// printed text and as JSON, including modifiers too extreme to scale by. SensorReading is tested
// separately because it writes its own small JSON object. The remaining tests call free functions
// that turn command words into property names, mode numbers, integers, a query string and a
// listener address.
pelk::NumericSensorInfo voltageSensor()
{
    pelk::NumericSensorInfo info;
    info.ElementName = "12V rail";
    info.DeviceID = "VoltSensor0";
    info.SensorTypeText = "Voltage";
    info.CurrentState = "Normal";
    info.HealthStateText = "OK";
    info.EnabledStateText = "Enabled";
    info.BaseUnitsText = "Volts";
    info.RateUnitsText = "None";
    // The modifier is a power of ten applied to the thresholds: 13200 with -3 becomes 13.2. The
    // reading is shown as stored, so 12.096 here is already in volts.
    info.UnitModifier = -3;
    info.Reading = 12.096;
    info.PossibleStates = std::vector<std::string>{"Normal", "Upper Critical"};
    info.OperationalStatusTexts = std::vector<std::string>{"OK"};
    // Index 0 is printed as LNC and index 3 as UC. The other thresholds stay unset, so their rows
    // are missing from quiet text and read "N/A" in JSON.
    info.Thresholds[0].value = -500;
    info.Thresholds[3].value = 13200;
    return info;
}

// Leaves the reading, modifier, units, thresholds and both lists unset, which exercises the absent
// case of each.
pelk::NumericSensorInfo plainSensor()
{
    pelk::NumericSensorInfo info;
    info.ElementName = "Chassis intrusion";
    info.DeviceID = "Intrusion0";
    info.SensorTypeText = "Intrusion";
    return info;
}

TEST(SensorRecordTest, NumericSensorTextShowsThresholdsScaledLikeTheReading)
{
    // Thresholds carry as many decimals as the modifier shifts, so -500 at -3 prints as -0.500,
    // while the reading has six decimals. Both possible states are listed without verbose.
    EXPECT_EQ(printed(makeSensorDispatcher(voltageSensor(), 1), false),
              "\nSensor Instance 1\n"
              "Element Name                : 12V rail\n"
              "Operational State           : OK\n"
              "Enabled State               : Enabled\n"
              "Device ID                   : VoltSensor0\n"
              "Sensor Type                 : Voltage\n"
              "Possible States             : Normal,\n"
              "                              Upper Critical\n"
              "Current State               : Normal\n"
              "Base Unit                   : Volts\n"
              "Unit Modifier               : -3\n"
              "Rate Units                  : None\n"
              "Health State                : OK\n"
              "Sensor Reading              : 12.096000\n"
              "Threshold LNC               : -0.500\n"
              "Threshold UC                : 13.200\n");
}

TEST(SensorRecordTest, PlainSensorTextHidesWhatIsMissingUnlessVerbose)
{
    const Sensor_Dispatcher record = makeSensorDispatcher(plainSensor(), 0);
    EXPECT_EQ(printed(record, false),
              "\nSensor Instance 0\n"
              "Element Name                : Chassis intrusion\n"
              "Device ID                   : Intrusion0\n"
              "Sensor Type                 : Intrusion\n");
    const std::string verbose = printed(record, true);
    // Each expected row ends in a newline, so the match proves that "N/A" is the entire value and
    // not the start of a longer one.
    for (const char* row : {"Operational State           : N/A\n", "Base Unit                   : N/A\n",
                            "Unit Modifier               : N/A\n", "Sensor Reading              : N/A\n",
                            "Threshold UF                : N/A\n"}) {
        EXPECT_NE(verbose.find(row), std::string::npos) << row;
    }
}

TEST(SensorRecordTest, ExtremeUnitModifierShowsTheRawThreshold)
{
    struct Row {
        const char* name;
        std::int32_t modifier;
        std::int32_t raw;
        const char* text;
    };
    // Each row defeats scaling in a different way. Ten to the power 309 exceeds the largest
    // double, about 1.8e308, and becomes infinity; zero times infinity is not a number; a hugely
    // negative power becomes zero and would wipe out the -5. In all three the raw threshold is
    // expected unchanged.
    const Row table[] = {
        {.name = "overflow", .modifier = 309, .raw = 5, .text = "5"},
        {.name = "zero times overflow", .modifier = 400, .raw = 0, .text = "0"},
        {.name = "underflow", .modifier = std::numeric_limits<std::int32_t>::min() + 1, .raw = -5, .text = "-5"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        pelk::NumericSensorInfo info = voltageSensor();
        info.UnitModifier = row.modifier;
        info.Thresholds[3].value = row.raw;
        const Sensor_Dispatcher record = makeSensorDispatcher(info, 0);
        EXPECT_NE(printed(record, false).find(std::string("Threshold UC                : ") + row.text + "\n"),
                  std::string::npos);
        Json::Value json;
        record.toJson(json);
        // A string such as "N/A" would make asDouble throw, so the type is asserted first.
        ASSERT_TRUE(json["ThresholdUC"].isNumeric());
        EXPECT_EQ(json["ThresholdUC"].asDouble(), row.raw);
    }
}

TEST(SensorRecordTest, JsonKeysOfNumericAndPlainSensors)
{
    Json::Value numeric;
    makeSensorDispatcher(voltageSensor(), 1).toJson(numeric);
    EXPECT_EQ(numeric["@odata.id"], "/DASH/v1/SensorCollection/Sensor");
    EXPECT_EQ(numeric["@odata.type"], "#Sensor.v1_0_0.Sensor");
    EXPECT_EQ(numeric["Name"], "Sensor");
    EXPECT_EQ(numeric["InstanceNumber"], 1);
    EXPECT_EQ(numeric["ElementName"], "12V rail");
    EXPECT_EQ(numeric["SensorType"], "Voltage");
    EXPECT_EQ(numeric["BaseUnit"], "Volts");
    EXPECT_EQ(numeric["RequestedState"], "N/A");
    // EXPECT_DOUBLE_EQ allows a few units in the last place, since scaling by a power of ten need
    // not give exactly the double nearest to the literal.
    EXPECT_DOUBLE_EQ(numeric["SensorReading"].asDouble(), 12.096);
    EXPECT_EQ(numeric["UnitModifier"], -3);
    EXPECT_DOUBLE_EQ(numeric["ThresholdLNC"].asDouble(), -0.5);
    EXPECT_DOUBLE_EQ(numeric["ThresholdUC"].asDouble(), 13.2);
    EXPECT_EQ(numeric["ThresholdLF"], "N/A");
    // Lists become JSON arrays in their original order, so index 1 is the second state.
    EXPECT_EQ(numeric["PossibleStates"][1], "Upper Critical");
    EXPECT_EQ(numeric["OperationalState"][0], "OK");

    // Without a modifier thresholds stay JSON integers, negative ones too.
    pelk::NumericSensorInfo unscaled = voltageSensor();
    unscaled.UnitModifier = 0;
    Json::Value integral;
    makeSensorDispatcher(unscaled, 0).toJson(integral);
    EXPECT_TRUE(integral["ThresholdLNC"].isInt());
    // Json::Value equality compares the type as well as the value, so a real -500.0 would fail
    // here.
    EXPECT_EQ(integral["ThresholdLNC"], -500);

    Json::Value plain;
    makeSensorDispatcher(plainSensor(), 0).toJson(plain);
    for (const char* key : {"SensorReading", "UnitModifier", "ThresholdLNC", "ThresholdUF", "PossibleStates",
                            "OperationalState", "BaseUnit", "RateUnits", "CurrentState"}) {
        // A key that was never written would be created as null by operator[] and so would not
        // equal "N/A"; the check therefore also proves that the key is present.
        EXPECT_EQ(plain[key], "N/A") << key;
    }
}

TEST(SensorRecordTest, ReadingRecordIsNullWhenNotValid)
{
    SensorReading reading;
    Json::Value none;
    // A default reading is not valid, and toJson leaves the output null instead of writing an
    // empty object.
    reading.toJson(none);
    EXPECT_TRUE(none.isNull());
    reading.valid = true;
    reading.currentReading = 35.0;
    // Each call gets its own output value, so keys from an earlier call cannot satisfy or spoil a
    // later check.
    Json::Value unitless;
    reading.toJson(unitless);
    EXPECT_EQ(unitless["CurrentReading"], 35.0);
    // An empty unit omits the key altogether, unlike the sensor record, which writes "N/A" for a
    // missing base unit.
    EXPECT_FALSE(unitless.isMember("BaseUnit"));
    reading.baseUnit = "Degrees C";
    Json::Value full;
    reading.toJson(full);
    EXPECT_EQ(full["BaseUnit"], "Degrees C");
}

TEST(SensorWordsTest, ThresholdAndDeliveryWordsAreExact)
{
    // Matching is case-sensitive and covers the whole word: "UC" and "ucx" yield no property even
    // though "uc" does.
    const std::vector<std::pair<std::string, std::optional<std::string>>> thresholds = {
        {"lnc", "LowerThresholdNonCritical"}, {"unc", "UpperThresholdNonCritical"},
        {"lc", "LowerThresholdCritical"},     {"uc", "UpperThresholdCritical"},
        {"lf", "LowerThresholdFatal"},        {"uf", "UpperThresholdFatal"},
        {"UC", std::nullopt},                 {"", std::nullopt},
        {"ucx", std::nullopt},
    };
    for (const auto& [word, property] : thresholds) {
        EXPECT_EQ(thresholdPropertyFor(word), property) << word;
    }
    // Unknown words give an empty optional rather than a number, because 0 is already the mode for
    // "push".
    const std::vector<std::pair<std::string, std::optional<std::uint32_t>>> modes = {
        {"push", 0U}, {"pushack", 1U}, {"pushbatch", 2U}, {"pull", 3U}, {"Push", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& [word, mode] : modes) {
        EXPECT_EQ(deliveryModeFor(word), mode) << word;
    }
}

TEST(SensorWordsTest, NumbersMustBeWholeSigned32BitWords)
{
    // Both limits are tested with the last accepted value and the first refused one. Trailing
    // characters refuse the word outright, so "5x" is not read as 5. A leading plus sign is
    // accepted.
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
        {"85", 85},
        {"-5", -5},
        {"+7", 7},
        {"2147483647", std::numeric_limits<std::int32_t>::max()},
        {"-2147483648", std::numeric_limits<std::int32_t>::min()},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"5x", std::nullopt},
        {"1h", std::nullopt},
        {"", std::nullopt},
        {"x", std::nullopt},
    };
    for (const auto& [word, value] : cases) {
        EXPECT_EQ(parseWholeInt32(word), value) << word;
    }
}

TEST(SensorWordsTest, AlertQueryQuotesAndEscapesTheNames)
{
    EXPECT_EQ(alertIndicationQuery("CIM_ComputerSystem", "DASH-DESKTOP-01"),
              "select * from CIM_AlertIndication where SystemCreationClassName=\"CIM_ComputerSystem\", "
              "SystemName=\"DASH-DESKTOP-01\"");
    // An empty system name still yields a quoted empty literal; the condition is not dropped.
    EXPECT_EQ(alertIndicationQuery("CIM_ComputerSystem", ""),
              "select * from CIM_AlertIndication where SystemCreationClassName=\"CIM_ComputerSystem\", "
              "SystemName=\"\"");
    // A name that tries to close the literal stays inside it.
    EXPECT_EQ(alertIndicationQuery("A", "x\" OR SystemName<>\"\\"),
              "select * from CIM_AlertIndication where SystemCreationClassName=\"A\", "
              "SystemName=\"x\\\" OR SystemName<>\\\"\\\\\"");
}

TEST(SensorWordsTest, EventSinkAddressFollowsTheListenerSettings)
{
    CCmdOption options;
    // With default options the address uses http and port 8080.
    EXPECT_EQ(eventSinkAddress(options, "console"), "http://console:8080/eventsink");
    options.listenPortsGiven = true;
    options.httpListenPort = "9090";
    options.httpsListenPort = "9443";
    // When both listener ports are given, the address takes the HTTP one, 9090, and 9443 plays no
    // part.
    EXPECT_EQ(eventSinkAddress(options, "console"), "http://console:9090/eventsink");
    // The connection's own scheme and port are not the listener's.
    CCmdOption connection;
    connection.scheme = "http";
    connection.port = "16992";
    EXPECT_EQ(eventSinkAddress(connection, "console"), "http://console:8080/eventsink");
}

}  // namespace
}  // namespace vantrel
