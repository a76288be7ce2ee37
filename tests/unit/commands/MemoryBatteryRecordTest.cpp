// The memory and battery records as text and as JSON: their keys, the rows
// an absent or uninformative value hides, the sizes of a memory whose
// blocks are unknown, and counts above the signed 32-bit range.
#include "commands/hardware/BatteryRecord.h"
#include "commands/hardware/MemoryRecord.h"
#include "tests/unit/commands/PrintedRecord.h"

#include <gtest/gtest.h>

#include <limits>

namespace vantrel {
namespace {

// Checks the memory and battery records by starting from a fully described desktop part and then
// removing or changing single fields. The two fixtures return fresh structs, the makers wrap them
// in dispatchers, and the result is read as short text, verbose text or JSON. Whole-output
// comparisons fix the order of rows and the set of keys, and the later variants show what an
// absent, empty or "Unknown" value does. The two records do not follow the same rule for empty
// texts in JSON.
pelk::MemoryInfo desktopMemory()
{
    pelk::MemoryInfo info;
    info.ElementName = "System memory";
    info.DeviceID = "SystemMemory";
    info.HealthStateText = "OK";
    info.EnabledState = 2;
    info.EnabledStateText = "Enabled";
    info.RequestedStateText = "Not Applicable";
    info.AccessText = "Read/Write Supported";
    info.TotalMemory = 8589934592ULL;
    info.TotalMemoryText = "8.000 GB";
    info.AvailableMemory = 6442450944ULL;
    info.AvailableMemoryText = "6.000 GB";
    info.Volatile = true;
    return info;
}

// Expected life, maximum recharge time and time to full recharge are left unset on purpose, so
// that the tests can see how absent values come out. The two operational statuses exercise the
// multi-line list.
pelk::BatteryInfo desktopBattery()
{
    pelk::BatteryInfo info;
    info.ElementName = "Main battery";
    info.DeviceID = "Battery0";
    info.BatteryStatusText = "AC Power";
    info.ChargingStatusText = "Charging";
    info.HealthStateText = "OK";
    info.EnabledStateText = "Enabled";
    info.RequestedStateText = "Not Applicable";
    info.ChemistryText = "Lithium-ion";
    info.DesignVoltageText = "11400 mV";
    info.EstimatedRunTimeText = "245 min";
    info.EstimatedChargeRemainingText = "88%";
    info.OperationalStatusTexts = std::vector<std::string>{"OK", "Degraded"};
    info.MaxRechargeCount = 1000;
    info.RechargeCount = 212;
    // 4294967295 is the largest unsigned 32-bit value; handled as a signed int it would come out
    // as -1.
    info.RemainingCapacity = std::numeric_limits<std::uint32_t>::max();
    return info;
}

// Takes the common base, so it serves both dispatchers, and starts from an empty value on each
// call. Callers keep the result const, where reading a missing key gives null without inserting
// it.
Json::Value jsonOf(const TargetRecord& record)
{
    Json::Value out;
    record.toJson(out);
    return out;
}

TEST(MemoryBatteryRecordTest, MemoryText)
{
    const Memory_Dispatcher record = makeMemoryDispatcher(desktopMemory(), 0);
    // The expected text is split where the Enabled State row belongs, because that row is the only
    // difference between the short and the verbose output of this fixture.
    const std::string lines = "Element Name                : System memory\n"
                              "Device ID                   : SystemMemory\n"
                              "Health State                : OK\n";
    const std::string rest = "Requested State             : Not Applicable\n"
                             "Access Type                 : Read/Write Supported\n"
                             "Total Memory                : 8.000 GB\n"
                             "Available Memory            : 6.000 GB\n"
                             "Is Volatile Memory          : Yes\n";
    EXPECT_EQ(printed(record, false), "\nMemory Instance 0\n" + lines + rest);
    EXPECT_EQ(printed(record, true),
              "\nMemory Instance 0\n" + lines + "Enabled State               : Enabled\n" + rest);

    // The state row is hidden in the short text for the normal state 2 but shown for 3. Number and
    // text are changed together because the struct holds them as separate fields.
    pelk::MemoryInfo disabled = desktopMemory();
    disabled.EnabledState = 3;
    disabled.EnabledStateText = "Disabled";
    EXPECT_NE(printed(makeMemoryDispatcher(disabled, 0), false).find("Enabled State               : Disabled\n"),
              std::string::npos);
}

// With both the byte counts and their texts gone, the outputs disagree: JSON says "N/A", while the
// text still prints the rows as "0.000 Bytes".
TEST(MemoryBatteryRecordTest, MemoryOfUnknownSize)
{
    pelk::MemoryInfo info = desktopMemory();
    info.TotalMemory.reset();
    info.TotalMemoryText.reset();
    info.AvailableMemory.reset();
    info.AvailableMemoryText.reset();
    // An empty access text removes both the JSON key and the row of the short text.
    info.AccessText = "";
    // "Unknown" hides the health row here, unlike in a record log, where Health State is printed
    // even when absent.
    info.HealthStateText = "Unknown";
    const Memory_Dispatcher record = makeMemoryDispatcher(info, 2);
    const Json::Value json = jsonOf(record);
    EXPECT_EQ(json["TotalMemory"], "N/A");
    EXPECT_EQ(json["AvailableMemory"], "N/A");
    EXPECT_FALSE(json.isMember("AccessType"));
    EXPECT_EQ(json["InstanceNumber"], 2);
    const std::string text = printed(record, false);
    EXPECT_NE(text.find("Total Memory                : 0.000 Bytes\n"), std::string::npos);
    EXPECT_NE(text.find("Available Memory            : 0.000 Bytes\n"), std::string::npos);
    EXPECT_EQ(text.find("Access Type"), std::string::npos);
    EXPECT_EQ(text.find("Health State"), std::string::npos);
}

TEST(MemoryBatteryRecordTest, MemoryJsonKeys)
{
    const Json::Value json = jsonOf(makeMemoryDispatcher(desktopMemory(), 0));
    // getMemberNames() returns the keys in sorted order, so the list is written alphabetically and
    // does not depend on the order of insertion. Comparing the whole list also catches an added
    // key. Name is expected although the fixture sets no field of that name.
    EXPECT_EQ(json.getMemberNames(),
              (std::vector<std::string>{"@odata.id", "@odata.type", "AccessType", "AvailableMemory", "DeviceID",
                                        "ElementName", "EnabledState", "HealthState", "InstanceNumber",
                                        "IsVolatileMemory", "Name", "RequestedState", "TotalMemory"}));
    EXPECT_EQ(json["@odata.id"], "/DASH/v1/MemoryCollection/Memory");
    EXPECT_EQ(json["@odata.type"], "#Memory.v1_0_0.Memory");
    EXPECT_EQ(json["TotalMemory"], "8.000 GB");
    EXPECT_EQ(json["IsVolatileMemory"], "Yes");
}

// The short text is compared whole, so the unset times must leave no row behind. The second
// operational status goes on its own line, indented 30 columns: the 28 of the label plus the colon
// and space.
TEST(MemoryBatteryRecordTest, BatteryText)
{
    EXPECT_EQ(printed(makeBatteryDispatcher(desktopBattery(), 0), false),
              "\nBattery Instance 0\n"
              "Element Name                : Main battery\n"
              "Device ID                   : Battery0\n"
              "Requested State             : Not Applicable\n"
              "Chemistry                   : Lithium-ion\n"
              "Design Voltage              : 11400 mV\n"
              "Estimated Run Time          : 245 min\n"
              "Estimated Charge Remaining  : 88%\n"
              "Battery Status              : AC Power\n"
              "Charging Status             : Charging\n"
              "Health State                : OK\n"
              "Enabled State               : Enabled\n"
              "Operational State           : OK,\n"
              "                              Degraded\n"
              "Max Recharge Count          : 1000\n"
              "Recharge Count              : 212\n"
              "Remaining Capacity          : 4294967295\n");

    // Makes three values uninformative in different ways: empty, "Unknown" and absent. Verbose
    // text turns the empty and the absent one into "N/A" but prints "Unknown" as it is.
    pelk::BatteryInfo sparse = desktopBattery();
    sparse.ChargingStatusText = "";
    sparse.BatteryStatusText = "Unknown";
    sparse.OperationalStatusTexts.reset();
    const std::string verbose = printed(makeBatteryDispatcher(sparse, 1), true);
    EXPECT_NE(verbose.find("Charging Status             : N/A\n"), std::string::npos);
    EXPECT_NE(verbose.find("Battery Status              : Unknown\n"), std::string::npos);
    EXPECT_NE(verbose.find("Operational State           : N/A\n"), std::string::npos);
    EXPECT_NE(verbose.find("Expected Life               : N/A\n"), std::string::npos);
    // The empty and the "Unknown" status lose their rows here, just like Expected Life, which was
    // never set.
    const std::string quiet = printed(makeBatteryDispatcher(sparse, 1), false);
    EXPECT_EQ(quiet.find("Charging Status"), std::string::npos);
    EXPECT_EQ(quiet.find("Battery Status"), std::string::npos);
    EXPECT_EQ(quiet.find("Expected Life"), std::string::npos);
}

TEST(MemoryBatteryRecordTest, BatteryJson)
{
    const Json::Value json = jsonOf(makeBatteryDispatcher(desktopBattery(), 0));
    // ExpectedLife, MaxRechargeTime and TimeToFullRecharge are listed although the fixture leaves
    // them unset: an absent value keeps its key and reads "N/A", so readers can rely on a fixed
    // set of keys.
    EXPECT_EQ(json.getMemberNames(),
              (std::vector<std::string>{"@odata.id", "@odata.type", "BatteryStatus", "ChargingStatus", "Chemistry",
                                        "DesignVoltage", "DeviceID", "ElementName", "EnabledState",
                                        "EstimatedChargeRemaining", "EstimatedRunTime", "ExpectedLife",
                                        "HealthState", "InstanceNumber", "MaxRechargeCount", "MaxRechargeTime",
                                        "Name", "OperationalState", "RechargeCount", "RemainingCapacity",
                                        "RequestedState", "TimeToFullRecharge"}));
    EXPECT_EQ(json["@odata.id"], "/DASH/v1/BatteryCollection/Battery");
    EXPECT_EQ(json["@odata.type"], "#Battery.v1_0_0.Battery");
    // Read back as unsigned, because the value does not fit a signed 32-bit int.
    EXPECT_EQ(json["RemainingCapacity"].asUInt(), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(json["ExpectedLife"], "N/A");
    EXPECT_EQ(json["OperationalState"][1], "Degraded");

    pelk::BatteryInfo sparse = desktopBattery();
    sparse.OperationalStatusTexts.reset();
    sparse.ChargingStatusText = "";
    const Json::Value none = jsonOf(makeBatteryDispatcher(sparse, 0));
    EXPECT_EQ(none["OperationalState"], "N/A");
    // An empty charging status becomes "N/A" and keeps its key, whereas the empty AccessType of a
    // memory is dropped from JSON.
    EXPECT_EQ(none["ChargingStatus"], "N/A");
}

}  // namespace
}  // namespace vantrel
