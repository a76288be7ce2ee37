// The operating-system record as text and as JSON: the instance's own name,
// absent values, and the list of requested states in both forms.
#include "commands/hardware/OperatingSystemRecord.h"
#include "tests/unit/commands/PrintedRecord.h"

#include <gtest/gtest.h>

namespace vantrel {
namespace {

// Builds one filled-in info value, turns it into a record with makeOperatingSystemDispatcher and
// an instance number, and compares the record's JSON and printed text with literals. debian()
// returns a fresh value for each call and leaves the transitioning state unset, so a single sample
// covers both present and absent values. The flag passed to printed() selects verbose text, which
// adds the rows that have no value.
pelk::OperatingSystemInfo debian()
{
    pelk::OperatingSystemInfo info;
    info.Name = "Debian GNU/Linux 12";
    info.OSTypeText = "Debian 64-Bit";
    info.EnabledStateText = "Enabled";
    info.RequestedStateText = "Not Applicable";
    info.AvailableRequestedStatesTexts = std::vector<std::string>{"Enabled", "Disabled"};
    return info;
}

TEST(OperatingSystemRecordTest, Json)
{
    Json::Value out;
    makeOperatingSystemDispatcher(debian(), 0).toJson(out);
    // getMemberNames returns the keys sorted, with '@' before the letters, so this fixes the exact
    // set of keys and not the order in which toJson writes them.
    EXPECT_EQ(out.getMemberNames(),
              (std::vector<std::string>{"@odata.id", "@odata.type", "AvailableRequestedStates", "EnabledState",
                                        "InstanceNumber", "Name", "OSType", "RequestedState",
                                        "TransitioningToState"}));
    EXPECT_EQ(out["@odata.id"], "/DASH/v1/OperatingSystemCollection/OperatingSystem");
    EXPECT_EQ(out["@odata.type"], "#OperatingSystem.v1_0_0.OperatingSystem");
    EXPECT_EQ(out["Name"], "Debian GNU/Linux 12");
    EXPECT_EQ(out["OSType"], "Debian 64-Bit");
    EXPECT_EQ(out["TransitioningToState"], "N/A");
    EXPECT_EQ(out["AvailableRequestedStates"][1], "Disabled");

    // A present but empty name drops its key, while the unset OSType is written as N/A. The empty
    // list also becomes the text N/A, not an empty array.
    pelk::OperatingSystemInfo bare;
    bare.Name = "";
    bare.AvailableRequestedStatesTexts = std::vector<std::string>{};
    Json::Value empty;
    makeOperatingSystemDispatcher(bare, 2).toJson(empty);
    EXPECT_FALSE(empty.isMember("Name")) << "an empty name is left out";
    EXPECT_EQ(empty["OSType"], "N/A");
    EXPECT_EQ(empty["AvailableRequestedStates"], "N/A");
    EXPECT_EQ(empty["InstanceNumber"], 2);
}

TEST(OperatingSystemRecordTest, Text)
{
    // The whole block is compared, so row order and padding count too. The second state lines up
    // under the first, past the 28-character label and the ": ".
    EXPECT_EQ(printed(makeOperatingSystemDispatcher(debian(), 0), false),
              "\nOperating System Instance 0\n"
              "Name                        : Debian GNU/Linux 12\n"
              "OS Type                     : Debian 64-Bit\n"
              "Enabled State               : Enabled\n"
              "Requested State             : Not Applicable\n"
              "Available Requested States  : Enabled,\n"
              "                              Disabled\n");
    EXPECT_EQ(printed(makeOperatingSystemDispatcher({}, 1), true),
              "\nOperating System Instance 1\n"
              "Name                        : N/A\n"
              "OS Type                     : N/A\n"
              "Enabled State               : N/A\n"
              "Requested State             : N/A\n"
              "Transitioning To State      : N/A\n"
              "Available Requested States  : N/A\n");
    // The same empty record that gives six N/A rows when verbose prints just its header here.
    EXPECT_EQ(printed(makeOperatingSystemDispatcher({}, 1), false), "\nOperating System Instance 1\n");
}

}  // namespace
}  // namespace vantrel
