#include "core/Logger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vantrel {
namespace {

// Routes the debug channel into a fresh file for one test.
class LogFile {
public:
    // Tests run in parallel processes: the process id keeps their files apart.
    LogFile()
        : path_(testing::TempDir() + "/vantrel-log-" + std::to_string(getpid()) + "-" + std::to_string(counter_++) +
                ".txt") {
        std::remove(path_.c_str());
        setenv("VANTREL_DEBUG_OUTPUT", path_.c_str(), 1);
    }
    ~LogFile() {
        unsetenv("VANTREL_DEBUG_OUTPUT");
        std::remove(path_.c_str());
    }
    std::vector<std::string> lines() const {
        std::ifstream in(path_);
        std::vector<std::string> out;
        for (std::string line; std::getline(in, line);) out.push_back(line);
        return out;
    }

private:
    static inline int counter_ = 0;
    std::string path_;
};

const std::regex kRecord(
    R"(\[\d+\]-\[ \d+ M \] (INFO:  |ERROR: )(.*) \$\$<[A-Z][a-z]{2} [A-Z][a-z]{2} \d{2} \d{2}:\d{2}:\d{2}\.\d{3} \d{4} \S*><thread = (\d+) \(0x([0-9a-f]+)\)>)");

TEST(Logger, RecordHeaderLayout) {
    LogFile file;
    CLogger::instance().info("abc");
    CLogger::instance().error("went wrong");
    auto lines = file.lines();
    ASSERT_EQ(lines.size(), 2u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, kRecord)) << lines[0];
    EXPECT_EQ(match[1], "INFO:  ");
    EXPECT_EQ(match[2], "abc");
    EXPECT_EQ(std::stoull(match[3]), std::stoull(match[4], nullptr, 16)) << "one thread id, twice";
    ASSERT_TRUE(std::regex_match(lines[1], match, kRecord)) << lines[1];
    EXPECT_EQ(match[1], "ERROR: ");
}

TEST(Logger, LongRecordsAreCutTo1024) {
    std::string base = formatLogRecord("");
    std::string exact(1024 - base.size(), 'x');
    EXPECT_EQ(formatLogRecord(exact).size(), 1024u);
    EXPECT_EQ(formatLogRecord(exact).substr(1022), ")>") << "a record of 1024 goes out whole";
    std::string cut = formatLogRecord(exact + "yy");
    EXPECT_EQ(cut.size(), 1024u);
    EXPECT_EQ(cut.substr(1021), "...");
}

TEST(Logger, RecordsOfManyThreadsNeverInterleave) {
    LogFile file;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i) CLogger::instance().info("thread " + std::to_string(t) + " record " + std::to_string(i));
        });
    }
    for (auto& thread : threads) thread.join();
    auto lines = file.lines();
    ASSERT_EQ(lines.size(), 400u);
    for (const auto& line : lines) ASSERT_TRUE(std::regex_match(line, kRecord)) << line;
}

TEST(Logger, StreamsBecomeRecordsWhenFlushed) {
    LogFile file;
    logInfoStream() << std::flush;  // nothing buffered: no record
    logInfoStream() << "a\nb" << std::endl;
    logErrorStream() << std::endl;  // only a line end: an empty record
    auto lines = file.lines();
    ASSERT_EQ(lines.size(), 3u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, std::regex(R"(.*INFO:  a$)"))) << lines[0];
    EXPECT_EQ(lines[1].rfind("b $$<", 0), 0u) << "the second line of the same record: " << lines[1];
    ASSERT_TRUE(std::regex_match(lines[2], match, kRecord)) << lines[2];
    EXPECT_EQ(match[1], "ERROR: ");
    EXPECT_EQ(match[2], "");
}

TEST(Logger, NothingIsWrittenWithoutAChannel) {
    unsetenv("VANTREL_DEBUG_OUTPUT");
    EXPECT_NO_THROW(CLogger::instance().info("dropped"));
}

}  // namespace
}  // namespace vantrel
