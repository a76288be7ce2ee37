// The processor record as text and as JSON: which rows a missing value hides,
// the "N/A" of absent counts and lists, and the row layout.
#include "commands/TextFieldPrinting.h"
#include "commands/hardware/ProcessorRecord.h"
#include "core/CommandContext.h"
#include "tests/unit/commands/PrintedRecord.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// One processor fixture is turned into records by makeProcessorDispatcher, and the complete text
// or selected JSON keys are compared with literals. The first two tests each take a fresh fixture
// and blank single members, so a difference in output can be traced to the member that was reset.
// Text is collected through printed(), which sets up and resets the shared command context around
// the call. The last test builds no record and calls the row printers directly with a label width
// of 8.
pelk::ProcessorInfo desktopProcessor()
{
    pelk::ProcessorInfo info;
    info.ElementName = "CPU 0";
    info.DeviceID = "CPU0";
    info.FamilyText = "Intel(R) Core(TM) i7 processor";
    info.CPUStatusText = "CPU Enabled";
    info.HealthStateText = "OK";
    info.MaxClockSpeedText = "4900 MHz";
    info.LoadPercentageText = "7%";
    info.OperationalStatusTexts = std::vector<std::string>{"OK", "Unknown"};
    info.NumberOfEnabledCores = 8;
    info.NumberOfProcessorCores = 4;
    return info;
}

TEST(ProcessorRecordTest, TextHidesWhatIsMissingUnlessVerbose)
{
    pelk::ProcessorInfo info = desktopProcessor();
    // The fixture already leaves stepping, current speed and the states unset. Blanking the health
    // state as well shows that its row differs: it stays as "N/A" without verbose, while the
    // Stepping row disappears.
    info.HealthStateText.reset();
    const Processor_Dispatcher record = makeProcessorDispatcher(info, 0);
    // The fixture holds two operational states, "OK" and "Unknown", but without verbose just the
    // first is printed, with no trailing comma.
    EXPECT_EQ(printed(record, false),
              "\nProcessor Instance 0\n"
              "Element Name                    : CPU 0\n"
              "Device ID                       : CPU0\n"
              "Family                          : Intel(R) Core(TM) i7 processor\n"
              "CPU Status                      : CPU Enabled\n"
              "Health State                    : N/A\n"
              "Max Clock Speed                 : 4900 MHz\n"
              "Load Percent                    : 7%\n"
              "Operational State               : OK\n"
              "Number Of Cores                 : 4\n"
              "Number Of Enabled Cores         : 8\n");
    // The instance number is printed as given, even -2. With verbose the second state goes on its
    // own line, indented 34 columns: the 32-column label plus ": ".
    EXPECT_EQ(printed(makeProcessorDispatcher(desktopProcessor(), -2), true),
              "\nProcessor Instance -2\n"
              "Element Name                    : CPU 0\n"
              "Device ID                       : CPU0\n"
              "Family                          : Intel(R) Core(TM) i7 processor\n"
              "Stepping                        : N/A\n"
              "CPU Status                      : CPU Enabled\n"
              "Health State                    : OK\n"
              "Cur Clock Speed                 : N/A\n"
              "Max Clock Speed                 : 4900 MHz\n"
              "Ext bus speed                   : N/A\n"
              "Enabled State                   : N/A\n"
              "Requested State                 : N/A\n"
              "Load Percent                    : 7%\n"
              "Operational State               : OK,\n"
              "                                  Unknown\n"
              "Number Of Cores                 : 4\n"
              "Number Of Enabled Cores         : 8\n"
              "Number Of Threads Per Processor : N/A\n");
}

TEST(ProcessorRecordTest, JsonWritesNAForAbsentCountsAndListsAndNeverTheEmptyHeaders)
{
    pelk::ProcessorInfo info = desktopProcessor();
    info.OperationalStatusTexts.reset();
    Json::Value out;
    makeProcessorDispatcher(info, 1).toJson(out);
    EXPECT_EQ(out["@odata.id"], "/DASH/v1/ProcessorCollection/Processor");
    EXPECT_EQ(out["@odata.type"], "#Processor.v1_0_0.Processor");
    EXPECT_EQ(out["Name"], "Processor");
    // isMember is used because operator[] on a non-const Json::Value would insert a null for a
    // missing key.
    EXPECT_FALSE(out.isMember("@odata.context"));
    EXPECT_FALSE(out.isMember("@odata.etag"));
    EXPECT_EQ(out["Stepping"], "N/A");
    // The type is checked before the value because asInt also converts reals and booleans, so the
    // number alone would not prove an integer was written.
    EXPECT_TRUE(out["NumberOfCores"].isIntegral());
    EXPECT_EQ(out["NumberOfCores"].asInt(), 4);
    EXPECT_EQ(out["NumberOfThreadsPerProcessor"], "N/A");
    EXPECT_EQ(out["OperationalState"], "N/A");
    EXPECT_EQ(out["InstanceNumber"].asInt(), 1);
}

TEST(ProcessorRecordTest, SharedRowPrinters)
{
    ::testing::internal::CaptureStdout();
    // 4294967295 is the largest unsigned 32-bit value; passing through a signed int would print it
    // as -1.
    printUintField("Count", 8, 4294967295U, false);
    printUintField("Absent", 8, std::nullopt, false);
    printUintField("Absent", 8, std::nullopt, true);
    // An empty value prints nothing even with verbose, whereas "N/A" prints when verbose is set.
    printFieldIfAvailable("Empty", 8, "", true);
    printFieldIfAvailable("Missing", 8, "N/A", false);
    printFieldIfAvailable("Missing", 8, "N/A", true);
    // The label is cut to the width of 8, giving "A very l", and the blanks around the value are
    // trimmed.
    printFieldIfAvailable("A very long label", 8, " value ", false);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "Count   : 4294967295\n"
              "Absent  : N/A\n"
              "Missing : N/A\n"
              "A very l: value\n");
}

}  // namespace
}  // namespace vantrel
