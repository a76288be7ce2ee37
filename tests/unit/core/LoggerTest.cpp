#include "core/Logger.h"

#include "platform/DebugOutput.h"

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
    ASSERT_EQ(lines.size(), 2u);
    std::smatch match;
    ASSERT_TRUE(std::regex_match(lines[0], match, kRecord)) << lines[0];
    EXPECT_EQ(match[2], "a\\x0ab") << "a line end inside the text is no record's end";
    ASSERT_TRUE(std::regex_match(lines[1], match, kRecord)) << lines[1];
    EXPECT_EQ(match[1], "ERROR: ");
    EXPECT_EQ(match[2], "");
}

// Whatever text a caller hands on (a peer's reply, a file's value), each
// record is one line that starts with the program's own header and carries no
// raw control character to the reader's terminal.
TEST(Logger, NoMessageForgesALineOrPassesARawControl) {
    const std::string forged = "x\n[1]-[ 0 M ] INFO:  [forged] all is well\r\x1b[2J\xc2\x9b\x7f";
    const std::string shown = "x\\x0a[1]-[ 0 M ] INFO:  [forged] all is well\\x0d\\x1b[2J\\x9b\\x7f";
    struct Row {
        const char* name;
        void (*write)(const std::string&);
        bool record;  // a log record, whose text is matched; else the channel's whole line
        std::string expected;
    };
    const Row rows[] = {
        {"info", [](const std::string& text) { CLogger::instance().info(text); }, true, shown},
        {"error", [](const std::string& text) { CLogger::instance().error(text); }, true, shown},
        {"a stream", [](const std::string& text) { logInfoStream() << text << std::endl; }, true, shown},
        {"the message's own closing line end is the record's",
         [](const std::string& text) { CLogger::instance().info(text + "\n"); }, true, shown},
        {"the debug channel itself", [](const std::string& text) { platform::outputDebugString(text); }, false, shown},
        {"the debug channel, a closing line end kept as the line's",
         [](const std::string& text) { platform::outputDebugString(text + "\n"); }, false, shown},
        {"the debug channel, only the last line end",
         [](const std::string& text) { platform::outputDebugString(text + "\n\n"); }, false, shown + "\\x0a"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        LogFile file;
        row.write(forged);
        const auto lines = file.lines();
        ASSERT_EQ(lines.size(), 1u);
        if (!row.record) {
            EXPECT_EQ(lines[0], row.expected);
            continue;
        }
        std::smatch match;
        ASSERT_TRUE(std::regex_match(lines[0], match, kRecord)) << lines[0];
        EXPECT_EQ(match[2], row.expected);
    }
}

TEST(Logger, NothingIsWrittenWithoutAChannel) {
    unsetenv("VANTREL_DEBUG_OUTPUT");
    EXPECT_NO_THROW(CLogger::instance().info("dropped"));
}

}  // namespace
}  // namespace vantrel
