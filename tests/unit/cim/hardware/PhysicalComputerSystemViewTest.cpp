// The physical computer system view over the desktop fixture and variations
// of it: the snapshot with its texts, the array readers' handling of other
// value forms, the decimal texts of the info record, and the collector's
// empty and failed enumerations.
#include "cim/hardware/PhysicalComputerSystemViewInfo.h"
#include "wsman/PelkError.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;
using Texts = std::vector<std::string>;

// Follows CIM_PhysicalComputerSystemView instances from a JSON fixture to the info record.
// collectPhysicalComputerSystemViewInfo enumerates the class and returns an optional list, and
// makePhysicalComputerSystemViewInfo turns a snapshot into a record with added texts. One test
// changes a property's declared type and value together to see how the readers convert or refuse
// it, and another skips the client to check the text step alone. kView keys both the class
// description and its rows, so the edits reach the same class.
constexpr const char* kView = "CIM_PhysicalComputerSystemView";

// Collects from root and returns its single view by value. The checks are non-fatal, as
// googletest's fatal ones need a void function, so the last line falls back to an empty record
// when there is nothing to return.
PhysicalComputerSystemViewInfo onlyRecord(const Json::Value& root)
{
    auto records = collectPhysicalComputerSystemViewInfo(clientOf(root).get());
    EXPECT_TRUE(records.has_value());
    // value_or supplies an empty list when the collection failed, so the size check reports a
    // failure instead of reading an absent optional.
    EXPECT_EQ(records.value_or(std::vector<PhysicalComputerSystemViewInfo>{}).size(), 1U);
    return records && !records->empty() ? records->front() : PhysicalComputerSystemViewInfo{};
}

TEST(PhysicalComputerSystemViewTest, DesktopViewWithItsTexts)
{
    auto client = clientOf(desktopRoot());
    const auto records = collectPhysicalComputerSystemViewInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 1U);
    const PhysicalComputerSystemViewInfo& view = records->front();
    EXPECT_EQ(view.InstanceID, "DASHSIM:PhysicalComputerSystemView");
    EXPECT_EQ(view.ElementName, "Office desktop 01");
    EXPECT_FALSE(view.Caption.has_value());
    EXPECT_EQ(view.FRUInfoSupported, false);
    EXPECT_EQ(view.EnabledStateText, "Enabled");
    EXPECT_EQ(view.OperationalStatusTexts, (Texts{"OK"}));
    EXPECT_EQ(view.PowerUtilizationModesSupportedTexts, (Texts{"Dynamic", "Static"}));
    EXPECT_EQ(view.PowerUtilizationModeText, "Dynamic");
    EXPECT_EQ(view.ProcessorFamilyText, "Intel(R) Core(TM) i7 processor");
    EXPECT_EQ(view.ProcessorMaxClockSpeed, 4900U);
    // 8589934592 is 2 to the power 33, too large for a 32-bit field.
    EXPECT_EQ(view.MemoryNumberOfBlocks, 8589934592ULL);
    EXPECT_EQ(view.NumericSensorBaseUnitsTexts, (Texts{"Degrees C", "Volts", "RPM", "RPM"}));
    EXPECT_EQ(view.NumericSensorSensorTypeTexts, (Texts{"Temperature", "Voltage", "Tachometer", "Tachometer"}));
    EXPECT_EQ(view.NumericSensorRateUnitsTexts, (Texts{"None", "None", "Per Minute", "Per Minute"}));
    // The sensor lists are parallel: index 1 is the voltage sensor, with reading 12096 and
    // modifier -3, that is 12.096 volts. The record keeps the two numbers apart and does not
    // scale, so a user of the texts has to combine them by index.
    EXPECT_EQ(view.NumericSensorUnitModifierTexts, (Texts{"0", "-3", "0", "0"}));
    EXPECT_EQ(view.NumericSensorCurrentReadingTexts, (Texts{"46", "12096", "1450", "900"}));
    EXPECT_EQ(view.LogMaxNumberOfRecordsTexts, (Texts{"512"}));
    EXPECT_EQ(view.LogOverWritePolicyTexts, (Texts{"Wraps When Full"}));
    EXPECT_EQ(view.LogStateTexts, (Texts{"Not Applicable"}));
    EXPECT_EQ(view.PersistentBootConfigOrder, (std::vector<std::uint8_t>{0, 1, 2}));
    EXPECT_EQ(view.OneTimeBootSource, 1);
    EXPECT_EQ(view.OSTypeText, "Debian 64-Bit");
    EXPECT_EQ(view.DedicatedTexts, (Texts{"Desktop"}));
    EXPECT_FALSE(view.OtherDedicatedDescriptions.has_value());
    EXPECT_EQ(client->countOf("Enumerate"), 1U) << "the snapshot reads the delivered instance only";
}

// A property delivered in another form than the class declares.
struct FormCase {
    // type overwrites the declared type in the class description and value the content of the
    // first row; check then looks at the affected member alone.
    const char* property;
    const char* type;
    Json::Value value;
    std::function<void(const PhysicalComputerSystemViewInfo&)> check;
};

TEST(PhysicalComputerSystemViewTest, ArraysAndNumbersInOtherForms)
{
    // Builds the array of texts that the string[] cases feed to numeric members.
    auto strings = [](std::initializer_list<const char*> items) {
        Json::Value list(Json::arrayValue);
        for (const char* item : items) {
            list.append(item);
        }
        return list;
    };
    // A filled uint16[] is refused for a uint64 list, though 5 itself would fit. An empty uint16[]
    // still reads as an empty list, having no element of the wrong type.
    Json::Value oneUint16(Json::arrayValue);
    oneUint16.append(5);
    // Texts are parsed within the limits of the member: "2147483648" is one past the std::int32_t
    // maximum and "300" is over 255, so both leave the member absent, while "255" still passes. A
    // lone uint64 becomes a list of one. The conversion does not run the other way: a number sent
    // for Manufacturer is not made into text. ProcessorFamily 0 has no name and gives a present
    // but empty text.
    const std::vector<FormCase> cases = {
        {"LogMaxNumberOfRecords", "uint64", Json::Value(Json::UInt64(5)),
         [](const auto& v) { EXPECT_EQ(v.LogMaxNumberOfRecords, (std::vector<std::uint64_t>{5})); }},
        {"LogMaxNumberOfRecords", "string[]", strings({"10", "20"}),
         [](const auto& v) { EXPECT_EQ(v.LogMaxNumberOfRecordsTexts, (Texts{"10", "20"})); }},
        {"LogMaxNumberOfRecords", "uint16[]", Json::Value(Json::arrayValue),
         [](const auto& v) { EXPECT_EQ(v.LogMaxNumberOfRecords, std::vector<std::uint64_t>{}); }},
        {"LogMaxNumberOfRecords", "uint16[]", oneUint16,
         [](const auto& v) {
             // The texts follow the numbers, so a refused list leaves no text list behind either.
             EXPECT_FALSE(v.LogMaxNumberOfRecords.has_value());
             EXPECT_FALSE(v.LogMaxNumberOfRecordsTexts.has_value());
         }},
        {"NumericSensorCurrentReading", "string[]", strings({"-12", "7"}),
         [](const auto& v) { EXPECT_EQ(v.NumericSensorCurrentReading, (std::vector<std::int32_t>{-12, 7})); }},
        {"NumericSensorCurrentReading", "string[]", strings({"2147483648"}),
         [](const auto& v) { EXPECT_FALSE(v.NumericSensorCurrentReading.has_value()); }},
        {"PersistentBootConfigOrder", "string[]", strings({"3", "255"}),
         [](const auto& v) { EXPECT_EQ(v.PersistentBootConfigOrder, (std::vector<std::uint8_t>{3, 255})); }},
        {"OneTimeBootSource", "string", "7", [](const auto& v) { EXPECT_EQ(v.OneTimeBootSource, 7); }},
        {"OneTimeBootSource", "string", "300", [](const auto& v) { EXPECT_FALSE(v.OneTimeBootSource.has_value()); }},
        {"Manufacturer", "uint16", 12, [](const auto& v) { EXPECT_FALSE(v.Manufacturer.has_value()); }},
        {"Dedicated", "uint16[]", Json::Value(Json::arrayValue),
         [](const auto& v) { EXPECT_EQ(v.DedicatedTexts, Texts{}); }},
        {"ProcessorFamily", "uint16", 0, [](const auto& v) { EXPECT_EQ(v.ProcessorFamilyText, ""); }},
    };
    for (const FormCase& c : cases) {
        // Several cases share a property, so the trace gives the type as well to help tell them
        // apart.
        SCOPED_TRACE(std::string(c.property) + " as " + c.type);
        // The tree is built anew for each case, so a changed type or value does not leak into the
        // next one.
        Json::Value root = desktopRoot();
        root["classes"][kView]["properties"][c.property] = c.type;
        rows(root, kView)[0][c.property] = c.value;
        const PhysicalComputerSystemViewInfo view = onlyRecord(root);
        c.check(view);
        EXPECT_EQ(view.Model, "Desktop 7010") << "the other members stay";
    }
}

TEST(PhysicalComputerSystemViewTest, AnInstanceWithoutPropertiesGivesAnEmptyRecord)
{
    Json::Value root = desktopRoot();
    // The row carries nothing but its InstanceID and is appended after the desktop view, which
    // makes it the last record.
    Json::Value bare(Json::objectValue);
    bare["InstanceID"] = "bare";
    rows(root, kView).append(bare);
    const auto records = collectPhysicalComputerSystemViewInfo(clientOf(root).get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2U);
    EXPECT_EQ(records->front().InstanceID, "DASHSIM:PhysicalComputerSystemView") << "delivery order";
    const PhysicalComputerSystemViewInfo& view = records->back();
    EXPECT_EQ(view.InstanceID, "bare");
    // Inside these expressions an optional counts as true when it holds a value at all, so a
    // present false, 0 or empty text would fail the check too.
    EXPECT_FALSE(view.ProcessorFamily || view.ProcessorFamilyText || view.EnabledStateText || view.OSTypeText);
    EXPECT_FALSE(view.Dedicated || view.DedicatedTexts || view.NumericSensorCurrentReading ||
                 view.NumericSensorCurrentReadingTexts || view.LogMaxNumberOfRecordsTexts);
    EXPECT_FALSE(view.PowerAllocationLimit || view.FRUInfoSupported || view.PersistentBootConfigOrder ||
                 view.Generation);
}

TEST(PhysicalComputerSystemViewTest, DecimalTextsKeepSignAndFullWidthUnscaled)
{
    // The snapshot is filled by hand, so no client or fixture takes part and only the conversion
    // to the info record is checked.
    CIM_PhysicalComputerSystemViewSnapshot snapshot;
    // The limits of std::int32_t need the sign and all ten digits; negating the minimum in order
    // to print it would overflow.
    snapshot.NumericSensorCurrentReading = std::vector<std::int32_t>{-5, 0, std::numeric_limits<std::int32_t>::max(),
                                                                     std::numeric_limits<std::int32_t>::min()};
    snapshot.NumericSensorUnitModifier = std::vector<std::int32_t>{-3};
    // An empty list becomes a present, empty text list, unlike the upper threshold, which is not
    // set and must stay absent.
    snapshot.NumericSensorLowerThresholdFatal = std::vector<std::int32_t>{};
    // 18446744073709551615 is above the signed 64-bit maximum, so a signed conversion would print
    // -1 here.
    snapshot.LogCurrentNumberOfRecords = std::vector<std::uint64_t>{0, std::numeric_limits<std::uint64_t>::max()};
    snapshot.Model = "kept";
    const PhysicalComputerSystemViewInfo info = makePhysicalComputerSystemViewInfo(snapshot);
    EXPECT_EQ(info.NumericSensorCurrentReadingTexts, (Texts{"-5", "0", "2147483647", "-2147483648"}));
    EXPECT_EQ(info.NumericSensorUnitModifierTexts, (Texts{"-3"}));
    EXPECT_EQ(info.NumericSensorLowerThresholdFatalTexts, Texts{});
    EXPECT_EQ(info.LogCurrentNumberOfRecordsTexts, (Texts{"0", "18446744073709551615"}));
    EXPECT_FALSE(info.NumericSensorUpperThresholdFatalTexts.has_value());
    EXPECT_FALSE(info.LogMaxNumberOfRecordsTexts.has_value());
    EXPECT_EQ(info.Model, "kept");
}

TEST(PhysicalComputerSystemViewTest, FailedEnumerationIsToldApartFromAnEmptyOne)
{
    auto client = clientOf(desktopRoot());
    client->addFault(kView, "Enumerate");
    EXPECT_FALSE(collectPhysicalComputerSystemViewInfo(client.get()).has_value());
    // The fault is still in force for this second request. enumerate itself throws ECIMError,
    // whereas the collector reports the same failure as an absent result.
    EXPECT_THROW(CIM_PhysicalComputerSystemView::enumerate(client.get()), ECIMError);
    Json::Value root = desktopRoot();
    // An emptied row list is a successful answer with nothing in it, so here the optional is
    // present.
    rows(root, kView) = Json::Value(Json::arrayValue);
    const auto none = collectPhysicalComputerSystemViewInfo(clientOf(root).get());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

}  // namespace
}  // namespace pelk
