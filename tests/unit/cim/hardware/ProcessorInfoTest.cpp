// Processor records over the desktop fixture and variations of it: the join
// with the first capabilities instance, absent and malformed values, and the
// number of requests a listing costs.
#include "cim/hardware/ProcessorInfo.h"
#include "cim/core/SecondaryRead.h"
#include "wsman/PelkError.h"

#include "PowerTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace pelk {
namespace {

using testing::clientOf;
using testing::desktopRoot;
using testing::rows;

// collectProcessorInfo() enumerates the processors first and the capabilities second, then copies
// the core and thread counts into the records. The tests change the tree or set a fault on one of
// the two classes to see which failure ends the listing and which merely leaves fields empty.
// Without processors the result has no value. A capabilities fault is thrown, unless a
// FailedReadLog is alive to note it or the fault says the destination is unreachable. The last
// test takes the other way in, from a single processor object that brings its own client.
TEST(ProcessorInfoTest, DesktopProcessorsInTwoEnumerations)
{
    auto client = clientOf(desktopRoot());
    auto records = collectProcessorInfo(client.get());
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 2U);
    const ProcessorInfo& first = records->front();
    EXPECT_EQ(first.DeviceID, "CPU0");
    EXPECT_EQ(first.FamilyText, "Intel(R) Core(TM) i7 processor");
    EXPECT_EQ(first.MaxClockSpeedText, "4900 MHz");
    EXPECT_EQ(first.CurrentClockSpeedText, "3600 MHz");
    EXPECT_EQ(first.ExternalBusClockSpeedText, "100 MHz");
    EXPECT_EQ(first.LoadPercentageText, "7%");
    EXPECT_EQ(first.CPUStatusText, "CPU Enabled");
    EXPECT_EQ(first.UpgradeMethodText, "Socket BGA1528");
    EXPECT_EQ(first.NumberOfEnabledCoresText, "8");
    EXPECT_EQ(first.NumberOfProcessorCores, 8);
    EXPECT_EQ(first.NumberOfHardwareThreads, 16U);
    EXPECT_EQ(first.OperationalStatusTexts, (std::vector<std::string>{"OK"}));
    EXPECT_EQ(first.HealthStateText, "OK");
    EXPECT_EQ(records->back().LoadPercentageText, "8%");
    // Two processors and still two enumerations: the capabilities are read once for the whole
    // listing, not once per processor.
    EXPECT_EQ(client->countOf("Enumerate"), 2U);
}

TEST(ProcessorInfoTest, FirstCapabilitiesCountForEveryProcessor)
{
    Json::Value root = desktopRoot();
    rows(root, "CIM_ProcessorCapabilities")[0]["NumberOfProcessorCores"] = 4;
    rows(root, "CIM_ProcessorCapabilities")[0]["NumberOfHardwareThreads"] = 65535;
    // The second instance gets a different count, so a join by position would give the second
    // processor 6 cores and fail the loop below.
    rows(root, "CIM_ProcessorCapabilities")[1]["NumberOfProcessorCores"] = 6;
    auto records = collectProcessorInfo(clientOf(root).get());
    ASSERT_EQ(records->size(), 2U);
    for (const ProcessorInfo& record : *records) {
        EXPECT_EQ(record.NumberOfProcessorCores, 4);
        // 65535 is passed on as a plain number, not taken as a mark for an unknown count.
        EXPECT_EQ(record.NumberOfHardwareThreads, 65535U);
    }
}

TEST(ProcessorInfoTest, MissingCapabilitiesAndCodesLeaveTheirFieldsAbsent)
{
    Json::Value root = desktopRoot();
    // The class is removed altogether, not just emptied. The listing must still return both
    // processors, without a throw.
    root["namespaces"]["root/cimv2"].removeMember("CIM_ProcessorCapabilities");
    Json::Value& cpu = rows(root, "CIM_Processor")[0];
    cpu.removeMember("NumberOfEnabledCores");
    cpu.removeMember("LoadPercentage");
    // 499 is a code without a name, while the other processor loses the property itself. The
    // checks below keep the two apart: an empty text for the first, no text for the second.
    cpu["Family"] = 499;
    rows(root, "CIM_Processor")[1].removeMember("Family");
    auto records = collectProcessorInfo(clientOf(root).get());
    ASSERT_EQ(records->size(), 2U);
    const ProcessorInfo& first = records->front();
    EXPECT_FALSE(first.NumberOfProcessorCores.has_value());
    EXPECT_FALSE(first.NumberOfHardwareThreads.has_value());
    // Unlike the other texts, the enabled core count has a fallback: a missing property gives
    // "N/A", whereas a missing load leaves its text absent.
    EXPECT_EQ(first.NumberOfEnabledCoresText, "N/A");
    EXPECT_FALSE(first.LoadPercentageText.has_value());
    EXPECT_EQ(first.FamilyText, "") << "a code the map does not name is a present, empty text";
    EXPECT_FALSE(records->back().FamilyText.has_value());
    EXPECT_EQ(records->back().MaxClockSpeedText, "4900 MHz");
}

TEST(ProcessorInfoTest, FailedEnumerationsAreToldApartFromEmptyOnes)
{
    {
        auto client = clientOf(desktopRoot());
        client->addFault("CIM_Processor", "Enumerate");
        EXPECT_FALSE(collectProcessorInfo(client.get()).has_value());
        EXPECT_EQ(client->countOf("Enumerate"), 1U) << "no capabilities asked for without processors";
    }
    {
        auto client = clientOf(desktopRoot());
        client->addFault("CIM_ProcessorCapabilities", "Enumerate");
        // No FailedReadLog exists yet, so the error reaches the caller. The fault stays set on the
        // client, and the second call below meets it again with a log in scope.
        EXPECT_THROW(collectProcessorInfo(client.get()), ECIMError);
        // Shown without the capabilities' rows, and the failed read is said.
        FailedReadLog log;
        auto records = collectProcessorInfo(client.get());
        ASSERT_EQ(records->size(), 2U);
        EXPECT_FALSE(records->front().NumberOfProcessorCores.has_value());
        // Two records lack their counts, but there was one failed read, so it is noted once.
        EXPECT_EQ(log.take().size(), 1U);
    }
    {
        auto client = clientOf(desktopRoot());
        // With this kind of fault the capabilities count as absent: no log is needed and nothing
        // is thrown.
        client->addFault("CIM_ProcessorCapabilities", "Enumerate", testing::FaultKind::destinationUnreachable);
        auto records = collectProcessorInfo(client.get());
        ASSERT_EQ(records->size(), 2U);
        EXPECT_FALSE(records->front().NumberOfProcessorCores.has_value());
    }
    Json::Value root = desktopRoot();
    rows(root, "CIM_Processor") = Json::Value(Json::arrayValue);
    auto none = collectProcessorInfo(clientOf(root).get());
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
}

TEST(ProcessorInfoTest, MalformedValuesFromTheSystemAreAbsentNotWrong)
{
    Json::Value root = desktopRoot();
    // The declared type becomes a string so that the row can carry "70000" as text. The text is a
    // valid number, but above 65535; cut to 16 bits it would show as 4464%.
    root["classes"]["CIM_Processor"]["properties"]["LoadPercentage"] = "string";
    // An array of booleans where numeric codes are expected. The raw list and the texts made from
    // it must both be absent, not empty and not a list holding 1.
    root["classes"]["CIM_Processor"]["properties"]["Characteristics"] = "boolean[]";
    Json::Value& cpu = rows(root, "CIM_Processor")[0];
    cpu["LoadPercentage"] = "70000";
    cpu["Characteristics"] = Json::Value(Json::arrayValue);
    cpu["Characteristics"].append(true);
    auto records = collectProcessorInfo(clientOf(root).get());
    const ProcessorInfo& first = records->front();
    EXPECT_FALSE(first.LoadPercentageText.has_value()) << "beyond uint16";
    EXPECT_FALSE(first.Characteristics.has_value());
    EXPECT_FALSE(first.CharacteristicsTexts.has_value());
    EXPECT_EQ(first.CurrentClockSpeedText, "3600 MHz");
}

TEST(ProcessorInfoTest, OneProcessorObjectReadsItsRecordThroughItsClient)
{
    auto client = clientOf(desktopRoot());
    auto cursor = CIM_Processor::enumerate(client.get());
    // The cursor starts on the first processor, so one step leads to CPU1.
    cursor.next();
    const ProcessorInfo second = collectProcessorCapabilities(CIM_Processor::fromObject(getProcessor(cursor)));
    EXPECT_EQ(second.DeviceID, "CPU1");
    EXPECT_EQ(second.NumberOfHardwareThreads, 16U);

    // Only the instance data is taken over. A processor object built from it has no client to read
    // the capabilities with, which is reported as a std::logic_error and not as a failed read.
    const CCIMInstance instance = CIM_Processor::enumerate(client.get()).get<CIM_Processor>().instance();
    EXPECT_THROW(collectProcessorCapabilities(CIM_Processor::fromObject(CIM_Processor(instance))), std::logic_error);
}

}  // namespace
}  // namespace pelk
