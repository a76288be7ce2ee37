/*
 * Tests the log streams that gather text and hand it to a replaceable sink when flushed. The
 * fixture points both sinks, which are globals, at one recorder, so flushed text lands in a shared
 * vector that the tests compare with the expected levels and texts. One test puts the console
 * sinks back and captures standard output and standard error instead. The last test needs no
 * fixture: it checks how a notice on standard error ends a step line left open on another stream.
 */
#include "wsman/ClientLogStreams.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

using namespace pelk;

namespace {

using Line = std::pair<int, std::string>;

// A sink receives just a level and a text, with no room for a pointer to the fixture, so the
// record is a static reached through this function.
std::vector<Line>& captured()
{
    static std::vector<Line> lines;
    return lines;
}

void captureSink(unsigned char level, const char* text) { captured().emplace_back(level, text); }

// Replaces both session sinks for one test and puts the defaults back.
class ClientLogStreamsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The static record outlives a test, so lines left by an earlier one in the same process
        // would otherwise count here.
        captured().clear();
        usbrLogSink = captureSink;
        kvmLogSink = captureSink;
    }
    void TearDown() override
    {
        usbrLogSink = defaultLogSink;
        kvmLogSink = defaultLogSink;
    }
};

TEST_F(ClientLogStreamsTest, FlushedTextReachesTheSinkWithItsLevel)
{
    usbrInfoStream() << "SAP state = " << 3 << std::endl;
    usbrProgressStream() << "." << std::flush;
    usbrErrorStream() << "failed" << std::endl;
    kvmInfoStream() << "kvm on" << std::endl;
    kvmErrorStream() << "kvm failed" << std::endl;
    kvmProgressStream() << "." << std::flush;
    // std::endl adds a line end before it flushes and std::flush adds nothing, hence "failed\n"
    // but a bare ".". Both families write to one record, so the order of the six flushes is
    // checked too.
    std::vector<Line> expected = {{2, "SAP state = 3\n"}, {3, "."}, {1, "failed\n"},
                                  {2, "kvm on\n"},       {1, "kvm failed\n"}, {3, "."}};
    EXPECT_EQ(captured(), expected);
}

TEST_F(ClientLogStreamsTest, UnflushedTextWaitsForTheNextFlushOfItsStream)
{
    usbrInfoStream() << "waiting ";
    kvmInfoStream() << std::flush;
    EXPECT_TRUE(captured().empty()) << "an empty flush calls no sink and other streams keep their text";
    usbrInfoStream() << "done" << std::endl;
    ASSERT_EQ(captured().size(), 1u);
    EXPECT_EQ(captured()[0].second, "waiting done\n");
}

TEST_F(ClientLogStreamsTest, EachFlushReadsTheCurrentSink)
{
    kvmErrorStream() << "before" << std::endl;
    std::vector<Line> other;
    // Adding 10 marks lines taken by this second sink: an error of level 1 is recorded as 11,
    // while "before" keeps its 1.
    kvmLogSink = [](unsigned char level, const char* text) { captured().emplace_back(level + 10, text); };
    kvmErrorStream() << "after" << std::endl;
    std::vector<Line> expected = {{1, "before\n"}, {11, "after\n"}};
    EXPECT_EQ(captured(), expected);
}

// Until a session puts its own sink in place, its lines reach the console:
// information and progress on standard output, everything else on standard
// error, each exactly as written.
TEST_F(ClientLogStreamsTest, DefaultSinkWritesToTheConsoleStreamOfItsLevel)
{
    struct Case {
        const char* name;
        void (*write)();
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {.name = "information line",
         .write = [] { usbrInfoStream() << "SAP state = " << 3 << std::endl; },
         .out = "SAP state = 3\n",
         .err = ""},
        {.name = "progress dot without a line end",
         .write = [] { kvmProgressStream() << "." << std::flush; },
         .out = ".",
         .err = ""},
        {.name = "error line",
         .write = [] { usbrErrorStream() << "Failed to launch tessily install service" << std::endl; },
         .out = "",
         .err = "Failed to launch tessily install service\n"},
        {.name = "KVM error before any KVM session",
         .write = [] { kvmErrorStream() << "no IP" << std::endl; },
         .out = "",
         .err = "no IP\n"},
        {.name = "a level outside the three", .write = [] { defaultLogSink(0, "odd"); }, .out = "", .err = "odd"},
        {.name = "empty flush", .write = [] { usbrInfoStream() << std::flush; }, .out = "", .err = ""},
    };
    // SetUp installed the recorder, so the console sinks go back first; the record staying empty
    // at the end shows that no row reached it.
    usbrLogSink = defaultLogSink;
    kvmLogSink = defaultLogSink;
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ::testing::internal::CaptureStdout();
        ::testing::internal::CaptureStderr();
        row.write();
        // Both captures end before the comparisons, since a failure message printed while standard
        // output is captured would be swallowed.
        const std::string err = ::testing::internal::GetCapturedStderr();
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, row.out);
        EXPECT_EQ(err, row.err);
    }
    EXPECT_TRUE(captured().empty());
}

}  // namespace

TEST(JobWaitNoticeSinkTest, AStepLineLeftOpenIsEndedOnceBeforeTheNotice)
{
    std::ostringstream step;
    step << "Step [2/5] Rebooting the system ... ";
    {
        // Makes step the open line for the life of this scope; step is declared outside, so it
        // outlives this object.
        const OpenStepLine open(step);
        ::testing::internal::CaptureStderr();
        jobWaitNoticeSink(kLogLevelError, "Waiting for the job of X on Y to end: at most 80 seconds more\n");
        EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                  "Waiting for the job of X on Y to end: at most 80 seconds more\n");
        EXPECT_EQ(step.str(), "Step [2/5] Rebooting the system ... \n");
        // The line is ended: a second notice leaves it alone.
        ::testing::internal::CaptureStderr();
        jobWaitNoticeSink(kLogLevelError, "again\n");
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(step.str(), "Step [2/5] Rebooting the system ... \n");
    }
    // Without an open step line the notice alone goes out.
    ::testing::internal::CaptureStderr();
    jobWaitNoticeSink(kLogLevelError, "alone\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "alone\n");
}
