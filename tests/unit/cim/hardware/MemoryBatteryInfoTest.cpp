// Memory and battery records over the desktop fixture and variations of it:
// the sizes the blocks make (also when they do not fit 64 bits), the
// "Other" texts, the error bytes, the unit texts, and the charging status
// kept as reported.
#include "cim/hardware/BatteryInfo.h"
#include "cim/hardware/MemoryInfo.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

// Follows sizes, texts and raw bytes into the memory and battery records. The size arithmetic is
// tried alone through memoryBytes; the other tests serve the fixture, as it is or edited, from an
// in-memory client and read the collected records back. An edit to the JSON is followed by a new
// clientOf(root), which is how it gets into the next collection. Input that is missing or does not
// fit shows up as an optional without a value, not as zero.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(MemoryBatteryInfoTest, MemorySizesFromTheBlocks)
{
    struct Case {
        std::optional<std::uint64_t> blocks;
        std::optional<std::uint64_t> blockSize;
        std::optional<std::uint64_t> bytes;
    };
    // 16777216 x 512 is 8589934592. A block size of 0 gives a real size of 0, whereas a missing
    // factor gives no size. The largest value times 1 still fits. Both kMax / 2 + 1 times 2 and
    // 2^32 times 2^32 make 2^64, one past the largest value; wrapped, they would be 0 and look
    // like a valid empty size.
    const Case cases[] = {
        {16777216, 512, 8589934592ULL},
        {5, 0, 0},
        {5, std::nullopt, std::nullopt},
        {std::nullopt, 512, std::nullopt},
        {kMax, 1, kMax},
        {kMax / 2 + 1, 2, std::nullopt},
        {(1ULL << 32), (1ULL << 32), std::nullopt},
    };
    for (const Case& c : cases) {
        // The message prints a missing factor as 0.
        EXPECT_EQ(memoryBytes(c.blocks, c.blockSize), c.bytes)
            << c.blocks.value_or(0) << " x " << c.blockSize.value_or(0);
    }
}

TEST(MemoryBatteryInfoTest, DesktopMemoryInOneEnumeration)
{
    auto client = clientOf(desktopRoot());
    auto records = collectMemoryInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1U);
    const MemoryInfo& memory = records->front();
    EXPECT_EQ(memory.DeviceID, "SystemMemory");
    EXPECT_EQ(memory.Name, std::nullopt) << "the fixture names no extent";
    EXPECT_EQ(memory.TotalMemory, 8589934592ULL);
    // A GB is 1024^3 bytes here: 8589934592 / 1073741824 gives 8, written with three decimals.
    EXPECT_EQ(memory.TotalMemoryText, "8.000 GB");
    EXPECT_EQ(memory.AvailableMemoryText, "6.000 GB");
    EXPECT_EQ(memory.BlockSizeText, "4096 bytes");
    EXPECT_EQ(memory.AccessText, "Read/Write Supported");
    EXPECT_EQ(memory.DataOrganizationText, "Fixed Block");
    EXPECT_EQ(memory.Volatile, true);
    // The ending address is inclusive, so it is one below the total of 8589934592 bytes.
    EXPECT_EQ(memory.EndingAddress, 8589934591ULL);
    EXPECT_EQ(client->requests().size(), 1U) << "a listing reads nothing but the enumeration";
}

TEST(MemoryBatteryInfoTest, MemoryTextsFollowTheirProperties)
{
    Json::Value root = desktopRoot();
    // A reference into root, so the edits below change the document that later clients are built
    // from.
    Json::Value& memory = rows(root, "CIM_Memory")[0];
    // The fixture's 8589934592 bytes in blocks of 4096 are 2097152 blocks, and that many blocks of
    // kMax bytes go far past 64 bits. The block size itself is valid, so its own text still
    // appears.
    memory["BlockSize"] = Json::Value(Json::UInt64(kMax));
    // Without this block count there is no available size, whatever the block size says.
    memory.removeMember("ConsumableBlocks");
    memory["ErrorInfo"] = 1;
    // Error code 1 takes this description as its text. Once the description is removed below, the
    // same code reads "Other".
    memory["OtherErrorDescription"] = "Scrub failure";
    MemoryInfo info = collectMemoryInfo(clientOf(root).get())->front();
    EXPECT_FALSE(info.TotalMemory.has_value()) << "a size that wraps is no size";
    EXPECT_FALSE(info.TotalMemoryText.has_value());
    EXPECT_FALSE(info.AvailableMemory.has_value());
    EXPECT_EQ(info.BlockSizeText, "18446744073709551615 bytes");
    EXPECT_EQ(info.ErrorInfoText, "Scrub failure");

    memory.removeMember("OtherErrorDescription");
    // The number of blocks is still there, but one factor alone makes no total.
    memory.removeMember("BlockSize");
    info = collectMemoryInfo(clientOf(root).get())->front();
    EXPECT_EQ(info.ErrorInfoText, "Other");
    EXPECT_FALSE(info.BlockSizeText.has_value());
    EXPECT_FALSE(info.TotalMemory.has_value());

    // Replaces the array that the memory reference points into, so that reference must not be used
    // after this line.
    rows(root, "CIM_Memory") = Json::Value(Json::arrayValue);
    auto none = collectMemoryInfo(clientOf(root).get());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

// The error bytes are kept as delivered: an array element by element, a
// single byte as a one-element list, and not at all when an element is no byte.
TEST(MemoryBatteryInfoTest, MemoryErrorBytes)
{
    using Bytes = std::vector<std::uint8_t>;
    MemoryInfo desktop = collectMemoryInfo(clientOf(desktopRoot()).get())->front();
    // The values 0x00 and 0xff show that a zero does not end the list and that the bytes stay
    // unsigned.
    EXPECT_EQ(desktop.ErrorData, (Bytes{0x00, 0x7f, 0xff}));
    EXPECT_EQ(desktop.AdditionalErrorData, (Bytes{0x12, 0x34}));

    struct Case {
        const char* name;
        const char* property;
        // A pointer to member lets one loop check either error list. It is declared on the
        // snapshot type and works on a MemoryInfo because the record derives from that type.
        std::optional<Bytes> CIM_MemorySnapshot::*member;
        const char* type;
        Json::Value value;
        std::optional<Bytes> bytes;
    };
    // "1" fits a byte and "256" is one past the largest, 255. The whole list is then dropped; it
    // is not cut down to its first element.
    Json::Value overByte(Json::arrayValue);
    overByte.append("1");
    overByte.append("256");
    // An empty array is a list that is present with no elements, which differs from the missing
    // value expected for the element past a byte.
    const Case cases[] = {
        {.name = "single byte", .property = "ErrorData", .member = &CIM_MemorySnapshot::ErrorData,
         .type = "uint8", .value = 7, .bytes = Bytes{7}},
        {.name = "empty array", .property = "ErrorData", .member = &CIM_MemorySnapshot::ErrorData,
         .type = "uint8[]", .value = Json::Value(Json::arrayValue), .bytes = Bytes{}},
        {.name = "element past a byte", .property = "AdditionalErrorData",
         .member = &CIM_MemorySnapshot::AdditionalErrorData, .type = "string[]", .value = overByte,
         .bytes = std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json::Value root = desktopRoot();
        // The class section declares the property's type apart from its value, so both are set and
        // a row's value is read under the type it names.
        root["classes"]["CIM_Memory"]["properties"][c.property] = c.type;
        rows(root, "CIM_Memory")[0][c.property] = c.value;
        const MemoryInfo info = collectMemoryInfo(clientOf(root).get())->front();
        EXPECT_EQ(info.*c.member, c.bytes);
        EXPECT_EQ(info.DeviceID, "SystemMemory") << "the other members stay";
    }
}

TEST(MemoryBatteryInfoTest, DesktopBatteries)
{
    auto records = collectBatteryInfo(clientOf(desktopRoot()).get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2U);
    const BatteryInfo& main = records->front();
    EXPECT_EQ(main.BatteryStatusText, "AC Power");
    EXPECT_EQ(main.ChargingStatusText, "Charging");
    EXPECT_EQ(main.ChemistryText, "Lithium-ion");
    EXPECT_EQ(main.EstimatedRunTimeText, "245 min");
    EXPECT_EQ(main.EstimatedChargeRemainingText, "88%");
    EXPECT_EQ(main.DesignVoltageText, "11400 mV");
    EXPECT_EQ(main.DesignCapacity, 56000U);
    EXPECT_EQ(main.OperationalStatusTexts, (std::vector<std::string>{"OK"}));
    const BatteryInfo& cmos = records->back();
    EXPECT_EQ(cmos.ChemistryText, "Lithium coin cell");
    // The second battery's record has no run time text and no status list at all, rather than a "0
    // min" or an empty list.
    EXPECT_FALSE(cmos.EstimatedRunTimeText.has_value());
    EXPECT_FALSE(cmos.OperationalStatusTexts.has_value());
}

TEST(MemoryBatteryInfoTest, ChargingStatusStaysAsReported)
{
    // An "Unknown" battery status says nothing of charging: the reported
    // status stands, and an absent one stays absent.
    Json::Value root = desktopRoot();
    Json::Value& battery = rows(root, "CIM_Battery")[0];
    // Battery status and charging status are both set to 2, which reads "Unknown" in one map and
    // "Charging" in the other.
    battery["BatteryStatus"] = 2;
    battery["ChargingStatus"] = 2;
    battery["Chemistry"] = 1;
    // The fixture holds one status here, so writing index 1 makes the array grow to two and the
    // record lists both in order.
    battery["OperationalStatus"][1] = 3;
    BatteryInfo info = collectBatteryInfo(clientOf(root).get())->front();
    EXPECT_EQ(info.BatteryStatusText, "Unknown");
    EXPECT_EQ(info.ChargingStatus, 2U);
    EXPECT_EQ(info.ChargingStatusText, "Charging");
    EXPECT_EQ(info.ChemistryText, "Other");
    EXPECT_EQ(info.OperationalStatusTexts, (std::vector<std::string>{"OK", "Degraded"}));

    battery.removeMember("ChargingStatus");
    // With the property gone, neither the code nor its text may be made up from the battery
    // status.
    info = collectBatteryInfo(clientOf(root).get())->front();
    EXPECT_FALSE(info.ChargingStatus.has_value());
    EXPECT_FALSE(info.ChargingStatusText.has_value());
}

}  // namespace
}  // namespace pelk
