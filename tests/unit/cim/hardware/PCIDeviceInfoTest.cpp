// PCI device records over the desktop fixture and variations of it: the
// identifiers and configuration values, the capability texts, the class-code
// and interrupt-pin names left out of the record, base addresses sent as one
// value, and full 32-bit values.
#include "cim/hardware/PCIDeviceInfo.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

// Exercises collectPCIDeviceInfo end to end against a client that answers from a JSON description
// of a desktop system. The tests take desktopRoot() as it is or edit a copy of it, hand it to
// clientOf, and inspect the optional list that comes back. An absent optional means the
// enumeration failed, while an empty list means it succeeded with no devices. Within a record, an
// absent field differs in the same way from an empty one.
TEST(PCIDeviceInfoTest, DesktopDevicesInOneEnumeration)
{
    auto client = clientOf(desktopRoot());
    auto records = collectPCIDeviceInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2U);
    const PCIDeviceInfo& gpu = records->front();
    EXPECT_EQ(gpu.DeviceID, "PCI:0000:01:00.0");
    EXPECT_EQ(gpu.VendorID, 0x10DE);
    EXPECT_EQ(gpu.PCIDeviceID, 0x2484);
    EXPECT_EQ(gpu.SubsystemVendorID, 0x1028);
    EXPECT_EQ(gpu.BusNumber, 1);
    EXPECT_EQ(gpu.RevisionID, 0xA1);
    EXPECT_EQ(gpu.ClassCode, 3);
    EXPECT_FALSE(gpu.ClassCodeText.has_value()) << "the record shows the code, not its name";
    EXPECT_FALSE(gpu.InterruptPinText.has_value());
    // 4026531840 is 0xF0000000, above the signed 32-bit maximum of 2147483647, so a signed read on
    // the way would break it. The zero entry is kept, which leaves each value at its own index.
    EXPECT_EQ(gpu.BaseAddress, (std::vector<std::uint32_t>{4026531840U, 0U}));
    EXPECT_EQ(gpu.ExpansionROMBaseAddress, 4227858432U) << "all 32 bits";
    EXPECT_EQ(gpu.CapabilitiesTexts,
              (std::vector<std::string>{"Supports 66MHz", "Supports PCIe", "Supports PCIe Gen 3"}));
    EXPECT_EQ(gpu.DeviceSelectTimingText, "Fast");
    EXPECT_EQ(gpu.ProtocolSupportedText, "PCI");
    EXPECT_EQ(gpu.SelfTestEnabled, true);
    EXPECT_EQ(gpu.HealthStateText, "OK");
    EXPECT_EQ(records->back().FunctionNumber, 6);
    EXPECT_EQ(client->requests().size(), 1U) << "a listing reads nothing but the enumeration";
}

TEST(PCIDeviceInfoTest, ListsAndValuesInOtherForms)
{
    Json::Value root = desktopRoot();
    // The declared type becomes a single uint32 together with the value, so the reader meets a
    // scalar where the record holds a list.
    root["classes"]["CIM_PCIDevice"]["properties"]["BaseAddress"] = "uint32";
    Json::Value& gpu = rows(root, "CIM_PCIDevice")[0];
    gpu["BaseAddress"] = Json::UInt(4026531840U);
    // Three kinds of missing content follow: an empty list, a code past the named ones, and a JSON
    // null, which must read as absent.
    gpu["Capabilities"] = Json::Value(Json::arrayValue);
    gpu["DeviceSelectTiming"] = 6;
    gpu["ProtocolSupported"] = Json::Value();
    rows(root, "CIM_PCIDevice")[1].removeMember("BaseAddress");
    auto records = collectPCIDeviceInfo(clientOf(root).get());
    ASSERT_TRUE(records.has_value());
    const PCIDeviceInfo& device = records->front();
    EXPECT_EQ(device.BaseAddress, (std::vector<std::uint32_t>{4026531840U})) << "one value is a list of one";
    EXPECT_EQ(device.CapabilitiesTexts, std::vector<std::string>{}) << "present and empty";
    EXPECT_EQ(device.DeviceSelectTimingText, "") << "a code without a name has the empty text";
    EXPECT_FALSE(device.ProtocolSupportedText.has_value());
    EXPECT_EQ(device.VendorID, 0x10DE) << "the other fields stay";
}

TEST(PCIDeviceInfoTest, FailedEnumerationIsToldApartFromAnEmptyOne)
{
    auto client = clientOf(desktopRoot());
    client->addFault("CIM_PCIDevice", "Enumerate");
    EXPECT_FALSE(collectPCIDeviceInfo(client.get()).has_value());
    Json::Value root = desktopRoot();
    // Only the rows go; the class stays declared, so the enumeration succeeds and delivers
    // nothing.
    rows(root, "CIM_PCIDevice") = Json::Value(Json::arrayValue);
    auto none = collectPCIDeviceInfo(clientOf(root).get());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace pelk
