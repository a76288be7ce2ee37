// The SSH code's log streams: each flushed line is one record of the viewer's
// log, its line end taken off, at the stream's level.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/platform/LoopbackPeers.h"
#include "viewer/log/Logger.h"
#include "viewer/tunnel/SshLogStreams.h"

namespace lumikon {
namespace {

// The text of every record in the log file: its level and message.
std::vector<std::string> sshLogRecordTexts(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto tag = line.find(" $$<Lumikon>");
        const auto memory = line.find(" M ] ");
        if (tag != std::string::npos && memory != std::string::npos) {
            out.push_back(line.substr(memory + 5, tag - memory - 5));
        }
    }
    return out;
}

struct SshLogCase {
    const char* name;
    std::string written;  // flushed as it is
    bool error;
    std::vector<std::string> records;
};

TEST(SshLogStreamsTest, EachFlushIsOneRecordWithoutItsLineEnd) {
    const auto dir = platformtest::makeTempFolder("sshlog");
    const SshLogCase cases[] = {
        {"line", "forward open\n", false, {"INFO:  forward open"}},
        {"error level", "handshake failed\n", true, {"ERROR: handshake failed"}},
        // The log escapes the carriage return left in the text, as every control.
        {"carriage return and line feed: only the line feed goes", "a\r\n", false, {"INFO:  a\\x0d"}},
        {"line feed and carriage return: both go", "b\n\r", false, {"INFO:  b"}},
        {"only an end of line: an empty record", "\n", false, {"INFO:  "}},
        {"only a carriage return: nothing", "\r", false, {}},
        {"nothing written: nothing", "", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = dir / "viewer.log";
        std::filesystem::remove(file);
        ASSERT_EQ(CLogger::instance().open(file, 10 << 20), 0);
        std::ostream& stream = c.error ? sshErrorStream() : sshInfoStream();
        stream << c.written << std::flush;
        CLogger::instance().close();
        EXPECT_EQ(sshLogRecordTexts(file), c.records);
    }
}

TEST(SshLogStreamsTest, ALongTextGoesOutAsSeveralRecordsInsteadOfLosingItsEnd) {
    const auto file = platformtest::makeTempFolder("sshlonglog") / "viewer.log";
    ASSERT_EQ(CLogger::instance().open(file, 10 << 20), 0);
    sshInfoStream() << std::string(1023, 'a') << std::string(1023, 'b') << "end" << std::endl;
    CLogger::instance().close();
    const std::string log = platformtest::readText(file);
    EXPECT_NE(log.find("INFO:  aaaa"), std::string::npos);
    EXPECT_NE(log.find("INFO:  bbbb"), std::string::npos);
    EXPECT_NE(log.find("INFO:  end $$<Lumikon>"), std::string::npos);
}

}  // namespace
}  // namespace lumikon
