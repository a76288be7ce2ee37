#include "wsman/ClientLogStreams.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace pelk;

namespace {

using Line = std::pair<int, std::string>;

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
        captured().clear();
        usbrLogSink = captureSink;
        kvmLogSink = captureSink;
    }
    void TearDown() override
    {
        usbrLogSink = defaultLogSink;
        kvmLogSink = defaultLogSink;
        setClientLogSink(nullptr);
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
    kvmLogSink = [](unsigned char level, const char* text) { captured().emplace_back(level + 10, text); };
    kvmErrorStream() << "after" << std::endl;
    std::vector<Line> expected = {{1, "before\n"}, {11, "after\n"}};
    EXPECT_EQ(captured(), expected);
}

TEST_F(ClientLogStreamsTest, DefaultSinkDeliversToTheInstalledProcessLog)
{
    usbrLogSink = defaultLogSink;
    usbrInfoStream() << "dropped" << std::endl;
    std::vector<Line> log;
    setClientLogSink([&log](unsigned char level, const std::string& text) { log.emplace_back(level, text); });
    usbrErrorStream() << "to the log" << std::endl;
    usbrProgressStream() << "." << std::flush;
    std::vector<Line> expected = {{1, "to the log\n"}, {3, "."}};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(captured().empty());
}

}  // namespace
