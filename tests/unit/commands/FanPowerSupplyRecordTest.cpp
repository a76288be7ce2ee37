// The fan and power-supply records as text and as JSON: their keys, the
// rows an absent or empty value keeps or hides, and the speed that all its
// bits set stands for.
#include "commands/hardware/FanRecord.h"
#include "commands/hardware/PowerSupplyRecord.h"
#include "core/CommandContext.h"
#include "tests/unit/commands/PrintedRecord.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantrel {
namespace {

// Makes fan and power-supply records from complete sample infos and compares their text and JSON
// with literal expectations. Tests copy a sample and then clear or empty single fields, so a
// changed row or key can be traced to that field. The text is checked in a short and a verbose
// form: the short one hides rows without a value, the verbose one prints them as "N/A". The JSON
// writes an absent speed, power or status as "N/A" too.
pelk::FanInfo desktopFan()
{
    pelk::FanInfo info;
    info.ElementName = "CPU fan";
    info.DeviceID = "Fan0";
    info.HealthStateText = "OK";
    info.VariableSpeed = true;
    info.ActiveCooling = false;
    info.DesiredSpeed = 1450;
    info.EnabledStateText = "Enabled";
    info.RequestedStateText = "Not Applicable";
    info.OperationalStatusTexts = std::vector<std::string>{"OK"};
    return info;
}

// Every field that the text and JSON tests look at has a value here, so the short text of this
// sample shows all the rows.
pelk::PowerSupplyInfo desktopPowerSupply()
{
    pelk::PowerSupplyInfo info;
    info.ElementName = "Power supply";
    info.DeviceID = "PSU0";
    info.HealthStateText = "OK";
    info.EnabledStateText = "Enabled";
    info.RequestedStateText = "Not Applicable";
    info.TotalOutputPower = 260000;
    info.OperationalStatusTexts = std::vector<std::string>{"OK"};
    return info;
}

std::vector<std::string> keysOf(const TargetRecord& record)
{
    Json::Value out;
    record.toJson(out);
    // JsonCpp returns member names in sorted order, not in the order written, so the expected
    // lists are alphabetical with the "@" keys first.
    return out.getMemberNames();
}

TEST(FanPowerSupplyRecordTest, FanText)
{
    EXPECT_EQ(printed(makeFanDispatcher(desktopFan(), 0), false),
              "\nFan Instance 0\n"
              "Element Name                : CPU fan\n"
              "Device ID                   : Fan0\n"
              "Health State                : OK\n"
              "Is Variable Speed           : Yes\n"
              "Desired Speed               : 1450\n"
              "Is Active Cooling           : No\n"
              "Enabled State               : Enabled\n"
              "Requested State             : Not Applicable\n"
              "Operational State           : OK\n");

    pelk::FanInfo sparse = desktopFan();
    sparse.VariableSpeed.reset();
    sparse.DesiredSpeed.reset();
    // An empty text is not an absent one: its row stays in both forms, with nothing after the
    // colon.
    sparse.EnabledStateText = "";
    // An empty list, by contrast, counts as absent, so its row is hidden in the short form and
    // "N/A" in the verbose one.
    sparse.OperationalStatusTexts = std::vector<std::string>{};
    const Fan_Dispatcher record = makeFanDispatcher(sparse, 1);
    // Three rows of the full text are gone here: variable speed, desired speed and operational
    // state.
    EXPECT_EQ(printed(record, false),
              "\nFan Instance 1\n"
              "Element Name                : CPU fan\n"
              "Device ID                   : Fan0\n"
              "Health State                : OK\n"
              "Is Active Cooling           : No\n"
              "Enabled State               : \n"
              "Requested State             : Not Applicable\n");
    EXPECT_EQ(printed(record, true),
              "\nFan Instance 1\n"
              "Element Name                : CPU fan\n"
              "Device ID                   : Fan0\n"
              "Health State                : OK\n"
              "Is Variable Speed           : N/A\n"
              "Desired Speed               : N/A\n"
              "Is Active Cooling           : No\n"
              "Enabled State               : \n"
              "Requested State             : Not Applicable\n"
              "Operational State           : N/A\n");
}

TEST(FanPowerSupplyRecordTest, FanJson)
{
    Json::Value out;
    makeFanDispatcher(desktopFan(), 2).toJson(out);
    // The instance number passed in does not affect which keys appear, only the value of
    // InstanceNumber.
    EXPECT_EQ(keysOf(makeFanDispatcher(desktopFan(), 2)),
              (std::vector<std::string>{"@odata.id", "@odata.type", "DesiredSpeed", "DeviceID", "ElementName",
                                        "EnabledState", "HealthState", "InstanceNumber", "IsActiveCooling",
                                        "IsVariableSpeed", "Name", "OperationalState", "RequestedState"}));
    EXPECT_EQ(out["@odata.id"], "/DASH/v1/FanCollection/Fan");
    EXPECT_EQ(out["@odata.type"], "#Fan.v1_0_0.Fan");
    EXPECT_EQ(out["Name"], "Fan");
    // The flags are written as "Yes" and "No" strings, not as JSON booleans.
    EXPECT_EQ(out["IsVariableSpeed"], "Yes");
    EXPECT_EQ(out["IsActiveCooling"], "No");
    // The speed is a JSON number when known, although an absent one is written as the string
    // "N/A".
    EXPECT_TRUE(out["DesiredSpeed"].isIntegral());
    EXPECT_EQ(out["DesiredSpeed"].asInt(), 1450);
    EXPECT_EQ(out["InstanceNumber"].asInt(), 2);

    struct Case {
        const char* name;
        std::optional<std::uint64_t> speed;
        // A default Json::Value is null, which is how a row says that the key must be missing.
        Json::Value json;  // null: no member
        const char* text;
    };
    // Only the low 32 bits of the speed count, read as a signed number. All 32 or all 64 bits set
    // both give -1, which is printed but not written to the JSON, and 0x100000000 + 1200 gives
    // 1200. Zero is a real speed and is kept in both.
    const Case cases[] = {
        {"absent", std::nullopt, "N/A", "N/A"},
        {"zero", 0, 0, "0"},
        {"all 32 bits set", 0xFFFFFFFFULL, Json::Value(), "-1"},
        {"all 64 bits set", std::numeric_limits<std::uint64_t>::max(), Json::Value(), "-1"},
        {"beyond 32 bits", 0x100000000ULL + 1200, 1200, "1200"},
    };
    for (const Case& c : cases) {
        pelk::FanInfo info = desktopFan();
        info.DesiredSpeed = c.speed;
        info.EnabledStateText = "";
        Json::Value written;
        const Fan_Dispatcher record = makeFanDispatcher(info, 0);
        record.toJson(written);
        // isMember asks without changing anything, whereas indexing a non-const Json::Value with a
        // missing key would add that key.
        EXPECT_EQ(written.isMember("DesiredSpeed"), !c.json.isNull()) << c.name;
        if (!c.json.isNull()) {
            // JsonCpp compares the type as well as the number, so this also requires a signed
            // integer, the type of the 0 and 1200 in the table.
            EXPECT_EQ(written["DesiredSpeed"], c.json) << c.name;
        }
        // The JSON leaves the key out where the text keeps a blank row, as FanText shows for the
        // same field.
        EXPECT_FALSE(written.isMember("EnabledState")) << "an empty text is not written";
        // Printed in the verbose form, since the short one has no row for the absent speed.
        EXPECT_NE(printed(record, true).find(std::string("Desired Speed               : ") + c.text + "\n"),
                  std::string::npos)
            << c.name;
    }
}

TEST(FanPowerSupplyRecordTest, PowerSupplyText)
{
    // The rows come in another order than the fan's: the requested state stands before the health
    // state.
    EXPECT_EQ(printed(makePowerSupplyDispatcher(desktopPowerSupply(), 0), false),
              "\nPower supply Instance 0\n"
              "Element Name                : Power supply\n"
              "Device ID                   : PSU0\n"
              "Requested State             : Not Applicable\n"
              "Health State                : OK\n"
              "Enabled State               : Enabled\n"
              "Total Power                 : 260000\n"
              "Operational State           : OK\n");
    pelk::PowerSupplyInfo spare = desktopPowerSupply();
    spare.TotalOutputPower.reset();
    spare.OperationalStatusTexts.reset();
    // Set to empty and not reset, so its row must stay in both forms, unlike the three cleared
    // fields.
    spare.RequestedStateText = "";
    spare.ElementName.reset();
    const PowerSupply_Dispatcher record = makePowerSupplyDispatcher(spare, 1);
    // The element name has no special treatment here: once absent, its row is hidden in the short
    // form like the others.
    EXPECT_EQ(printed(record, false),
              "\nPower supply Instance 1\n"
              "Device ID                   : PSU0\n"
              "Requested State             : \n"
              "Health State                : OK\n"
              "Enabled State               : Enabled\n");
    EXPECT_EQ(printed(record, true),
              "\nPower supply Instance 1\n"
              "Element Name                : N/A\n"
              "Device ID                   : PSU0\n"
              "Requested State             : \n"
              "Health State                : OK\n"
              "Enabled State               : Enabled\n"
              "Total Power                 : N/A\n"
              "Operational State           : N/A\n");
}

TEST(FanPowerSupplyRecordTest, PowerSupplyJson)
{
    const PowerSupply_Dispatcher record = makePowerSupplyDispatcher(desktopPowerSupply(), 0);
    EXPECT_EQ(keysOf(record), (std::vector<std::string>{"@odata.id", "@odata.type", "DeviceID", "ElementName",
                                                        "EnabledState", "HealthState", "InstanceNumber", "Name",
                                                        "OperationalState", "RequestedState", "TotalPower"}));
    Json::Value out;
    record.toJson(out);
    EXPECT_EQ(out["@odata.id"], "/DASH/v1/PowerSupplyCollection/PowerSupply");
    EXPECT_EQ(out["@odata.type"], "#PowerSupply.v1_0_0.PowerSupply");
    // Spelled with a capital S in the JSON, while the text heading says "Power supply".
    EXPECT_EQ(out["Name"], "Power Supply");
    EXPECT_EQ(out["TotalPower"].asUInt(), 260000U);
    // The operational state is an array when there is one and the plain string "N/A" when there is
    // none, so a reader of the JSON must be ready for both.
    EXPECT_EQ(out["OperationalState"][0], "OK");

    pelk::PowerSupplyInfo spare = desktopPowerSupply();
    spare.TotalOutputPower.reset();
    spare.OperationalStatusTexts.reset();
    Json::Value absent;
    makePowerSupplyDispatcher(spare, 1).toJson(absent);
    // The key stays when the power is absent, but its type changes from a number to a string.
    EXPECT_EQ(absent["TotalPower"], "N/A");
    EXPECT_EQ(absent["OperationalState"], "N/A");
}

}  // namespace
}  // namespace vantrel
