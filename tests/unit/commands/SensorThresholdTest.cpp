// The sensor target's setthreshold on the in-memory desktop: what is written,
// and that every refusal is reported without a write reaching the system.
#include "cim/hardware/classes/CIM_Sensor.h"
#include "commands/hardware/SensorTarget.h"
#include "core/CommandContext.h"
#include "tests/unit/cim/core/CimTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel {
namespace {

// Each table row describes one setthreshold command, and the test runs it against a new in-memory
// desktop client and compares the return code, both output streams and the number of Put requests.
// The command words reach the target through the shared CommandContext, which must be initialized
// before executeThis and reset afterwards. The Put count separates a refusal made before writing,
// which is 0, from a write that was attempted and failed, which is 1.
struct Row {
    const char* name;
    int sensor;  // position in the enumeration: 0 CPU temperature (settable), 2 a fan's (none settable)
    std::vector<std::string> words;
    bool putFails;
    int result;
    std::string out;
    std::string err;
    std::size_t puts;
};

// Steps the enumeration forward without testing for its end, so the position must exist in the
// client's data.
pelk::CSensor sensorAt(pelk::IClient& client, int position)
{
    auto cursor = pelk::CIM_Sensor::enumerate(&client);
    for (int i = 0; i < position; ++i) {
        cursor.next();
    }
    return pelk::CSensor(pelk::getSensor(cursor));
}

TEST(SensorThresholdTest, WritesOnlyWhatPassesEveryCheck)
{
    const std::vector<Row> rows = {
        {"settable uc", 0, {"setthreshold", "uc", "85"}, false, 0, "Threshold Set Successfully\n", "", 1},
        {"negative lnc", 0, {"setthreshold", "lnc", "-5"}, false, 0, "Threshold Set Successfully\n", "", 1},
        {"nothing settable", 2, {"setthreshold", "lnc", "300"}, false, -1, "",
         "Setting Threshold failed\nReason: Function not supported : RestoreDefaultThresholds Method not Supported\n", 0},
        {"word in capitals", 0, {"setthreshold", "UC", "85"}, false, -1, "", "Invalid arguments\n", 0},
        {"not a number", 0, {"setthreshold", "uc", "5x"}, false, -1, "", "Invalid arguments\n", 0},
        {"beyond 32 bits", 0, {"setthreshold", "uc", "4294967296"}, false, -1, "", "Invalid arguments\n", 0},
        {"too few words", 0, {"setthreshold", "uc"}, false, -1, "", "Invalid arguments\n", 0},
        {"CIM error on the write", 0, {"setthreshold", "uc", "85"}, true, -1, "",
         "RestoreDefaultThresholds Method not supported\nReason: wsman:InternalError\n", 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new client for each row keeps the Put count and an added fault from carrying over into
        // the next row.
        auto client = pelk::testing::desktopClient();
        if (row.putFails) {
            // The fault makes a Put on this class fail, while the enumeration that finds the
            // sensor still works.
            client->addFault("CIM_NumericSensor", "Put");
        }
        CommandContext& context = CommandContext::instance();
        context.initialize(CCmdOption{}, row.words);
        CSensorJsonIo target(sensorAt(*client, row.sensor));
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        const int result = target.executeThis();
        // Both captures end before the first check, because a failure message printed during a
        // capture would end up in the captured text.
        const std::string out = ::testing::internal::GetCapturedStdout();
        const std::string err = ::testing::internal::GetCapturedStderr();
        context.reset();
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(out, row.out);
        EXPECT_EQ(err, row.err);
        EXPECT_EQ(client->countOf("Put"), row.puts);
    }
}

}  // namespace
}  // namespace vantrel
