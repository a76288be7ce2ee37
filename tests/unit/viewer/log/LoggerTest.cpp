#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "viewer/log/LogRecord.h"
#include "viewer/log/Logger.h"

namespace lumikon {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::chrono::system_clock::time_point utcTime(int year, int month, int day, int hour, int minute,
                                              int second, int millisecond) {
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return std::chrono::system_clock::from_time_t(timegm(&fields)) +
           std::chrono::milliseconds(millisecond);
}

class ViewerLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        folder_ = fs::temp_directory_path() /
                  ("lumikon-log-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        debugFile_ = folder_ / "debug.txt";
        setenv("VANTREL_DEBUG_OUTPUT", debugFile_.c_str(), 1);
    }
    void TearDown() override {
        CLogger::instance().close();
        unsetenv("VANTREL_DEBUG_OUTPUT");
        fs::remove_all(folder_);
    }

    fs::path folder_;
    fs::path debugFile_;
};

TEST_F(ViewerLogTest, RecordCarriesEveryFieldInItsForm) {
    LogRecordFields fields;
    fields.processId = 5120;
    fields.privateMemoryBytes = (37ull << 20) + 12345;
    fields.text = "INFO:  Connection Complete";
    fields.tag = "Lumikon";
    fields.time = utcTime(2025, 3, 4, 9, 5, 1, 42);
    fields.threadId = 7312;
    EXPECT_EQ(formatLogRecord(fields),
              "[5120]-[ 37 M ] INFO:  Connection Complete $$<Lumikon>"
              "<Tue Mar  4 09:05:01.042 2025 UTC><thread = 7312 (0x1c90)>");
}

TEST_F(ViewerLogTest, LongRecordIsCutAtItsEnd) {
    const std::string message(1000, 'm');
    LogRecordFields fields;
    fields.text = message;
    fields.tag = "Lumikon";
    const std::string record = formatLogRecord(fields);
    EXPECT_EQ(record.size(), kLogRecordLimit);
    EXPECT_NE(record.find(message), std::string::npos);
    EXPECT_EQ(record.find("thread"), std::string::npos);
}

TEST_F(ViewerLogTest, WithoutFileRecordsGoToDebugOutputAndDebugLeavesNoTrace) {
    CLogger& log = CLogger::instance();
    log.info("Lumikon", "before the file");
    log.debug("Lumikon", "dropped");
    const fs::path file = folder_ / "Lumikon.log";
    ASSERT_EQ(log.open(file, 10'485'760), 0);
    log.warn("Lumikon", "in the file");
    log.debug("Lumikon", "dropped too");
    log.close();
    log.error("Lumikon", "after close");

    const std::string debug = readAll(debugFile_);
    EXPECT_NE(debug.find(" INFO:  before the file $$<Lumikon><"), std::string::npos);
    EXPECT_NE(debug.find(" ERROR: after close $$<Lumikon><"), std::string::npos);
    EXPECT_NE(debug.find("Log file is: " + file.string()), std::string::npos);
    EXPECT_EQ(debug.find("dropped"), std::string::npos);
    const std::string logged = readAll(file);
    EXPECT_NE(logged.find(" WARN:  in the file $$<Lumikon><"), std::string::npos);
    EXPECT_EQ(logged.find("dropped"), std::string::npos);
    EXPECT_EQ(logged.back(), '\n');
}

// Whatever a caller hands in (a server's reason, a shell's output), a record
// is one line with no raw control, in the file and in the debug output alike.
TEST_F(ViewerLogTest, EveryMessageIsWrittenWithItsControlCharactersEscaped) {
    const std::string peer = "x\n[forged] line\x1b[31m\r\xc2\x85\x7f";
    const std::string shown = "x\\x0a[forged] line\\x1b[31m\\x0d\\x85\\x7f";
    CLogger& log = CLogger::instance();
    log.error("Lumikon", "to debug: " + peer);
    const fs::path file = folder_ / "Lumikon.log";
    ASSERT_EQ(log.open(file, 10'485'760), 0);
    log.info("Lumikon", "to file: " + peer);
    log.close();
    for (const fs::path& written : {debugFile_, file}) {
        SCOPED_TRACE(written.string());
        std::istringstream lines(readAll(written));
        bool found = false;
        for (std::string line; std::getline(lines, line);) {
            // "[forged]" only inside the escaped text, never where a line begins.
            if (line.find("[forged]") != std::string::npos) {
                EXPECT_NE(line.find(shown), std::string::npos) << line;
            }
            for (const char c : line) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) << line;
            found = found || line.find(": " + shown + " $$<Lumikon><") != std::string::npos;
        }
        EXPECT_TRUE(found);
    }
}

TEST_F(ViewerLogTest, UnopenableFileIsReportedAndRecordsStayInDebugOutput) {
    CLogger& log = CLogger::instance();
    const fs::path file = folder_ / "missing" / "Lumikon.log";
    EXPECT_EQ(log.open(file, 1000), -1);
    EXPECT_EQ(log.sizeLimit(), 1000);
    log.info("Lumikon", "still written");
    const std::string debug = readAll(debugFile_);
    EXPECT_NE(debug.find("ERROR: Unable to open log file: " + file.string()), std::string::npos);
    EXPECT_NE(debug.find("still written"), std::string::npos);
}

TEST_F(ViewerLogTest, FilePastItsLimitMovesToOneBackup) {
    CLogger& log = CLogger::instance();
    const fs::path file = folder_ / "Lumikon.log";
    const fs::path backup = folder_ / "Lumikon.lo_";
    // Each record alone passes the limit, whatever the width of the ids.
    const std::string padding(120, '.');
    // A file exactly at the limit is kept.
    { std::ofstream(file) << std::string(99, 'a') << '\n'; }
    ASSERT_EQ(log.open(file, 100), 0);
    log.info("Lumikon", "first" + padding);
    EXPECT_FALSE(fs::exists(backup));

    log.info("Lumikon", "second" + padding);
    ASSERT_TRUE(fs::exists(backup));
    EXPECT_NE(readAll(backup).find("first"), std::string::npos);
    std::string current = readAll(file);
    EXPECT_EQ(current.find("["), 0u);
    EXPECT_NE(current.find("second"), std::string::npos);
    EXPECT_EQ(current.find("first"), std::string::npos);

    // A later rotation replaces the earlier backup.
    log.info("Lumikon", "third" + padding);
    EXPECT_NE(readAll(backup).find("second"), std::string::npos);
    EXPECT_EQ(readAll(backup).find("first"), std::string::npos);
    EXPECT_NE(readAll(file).find("third"), std::string::npos);
}

// The backup's name can be foreseen in the shared temporary folder: what
// someone put there is neither removed nor replaced by the log, whose records
// stay in the current file.
TEST_F(ViewerLogTest, BackupNameHoldingSomethingElseStaysAsItIs) {
    CLogger& log = CLogger::instance();
    const fs::path file = folder_ / "Lumikon.log";
    const fs::path backup = folder_ / "Lumikon.lo_";
    const fs::path victim = folder_ / "victim";
    { std::ofstream(victim) << "kept"; }
    const std::function<bool()> plants[] = {
        [&] { return ::mkfifo(backup.c_str(), 0666) == 0; },
        [&] { return ::symlink(victim.c_str(), backup.c_str()) == 0; },
    };
    for (const auto& plant : plants) {
        fs::remove(backup);
        fs::remove(file);
        ASSERT_TRUE(plant());
        const fs::file_type planted = fs::symlink_status(backup).type();
        ASSERT_EQ(log.open(file, 100), 0);
        log.info("Lumikon", "first" + std::string(120, '.'));
        log.info("Lumikon", "second" + std::string(120, '.'));
        EXPECT_EQ(fs::symlink_status(backup).type(), planted);
        const std::string current = readAll(file);
        EXPECT_NE(current.find("first"), std::string::npos);
        EXPECT_NE(current.find("second"), std::string::npos);
        EXPECT_EQ(readAll(victim), "kept");
        log.close();
    }
}

TEST_F(ViewerLogTest, StartupFileIsNamedAfterTheProgramAndTheTime) {
    setenv("TMPDIR", folder_.c_str(), 1);
    makeLogFileName();
    unsetenv("TMPDIR");
    const fs::path path = logFilePath();
    EXPECT_EQ(path.parent_path(), folder_);
    const std::string name = path.filename().string();
    EXPECT_EQ(name.rfind("Lumikon_", 0), 0u);
    EXPECT_EQ(name.size(), std::string("Lumikon_2025-03-04_09-05-01.log").size());
    EXPECT_EQ(CLogger::instance().sizeLimit(), 10'485'760);
    CLogger::instance().info("Lumikon", "started");
    closeLog();
    EXPECT_NE(readAll(path).find("started"), std::string::npos);
}

// The log holds hosts, users and the portal's URLs: other users of the
// machine share the temporary folder, so a file the log makes is its owner's
// only, the first one and the one a rotation starts.
TEST_F(ViewerLogTest, FilesTheLogMakesAreReadableByTheirOwnerOnly) {
    const mode_t previous = ::umask(022);
    CLogger& log = CLogger::instance();
    const fs::path file = folder_ / "Lumikon.log";
    ASSERT_EQ(log.open(file, 100), 0);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    log.info("Lumikon", std::string(120, 'a'));
    log.info("Lumikon", std::string(120, 'b'));
    ::umask(previous);
    ASSERT_TRUE(fs::exists(folder_ / "Lumikon.lo_"));
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// The file's name in the shared temporary folder can be foreseen: another
// user's file put there first, a link to another file (symbolic or hard) or a FIFO is not
// written to (the records go to the debug output, and standard error says
// once that logging is off and why); a file of the user's own that others
// could read is closed to them before the first record.
TEST_F(ViewerLogTest, APlacedFileOrALinkIsNotWrittenToAnOwnFileIsClosedToOthers) {
    struct PlacedCase {
        const char* name;
        std::function<void(const fs::path&)> place;
        int opened;
        // Why standard error says the log is off; empty: it says nothing.
        std::string said;
        bool needsRoot = false;  // to give a file to another user
    };
    const fs::path target = folder_ / "target";
    const auto openToOthers = [](const fs::path& file) {
        std::ofstream(file) << "";
        fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read |
                                  fs::perms::others_write);
    };
    const PlacedCase rows[] = {
        {.name = "another user's file",
         .place =
             [&openToOthers](const fs::path& file) {
                 openToOthers(file);
                 ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
             },
         .opened = -1,
         .said = "it belongs to another user (uid 65534)",
         .needsRoot = true},
        {.name = "link to an owner-only file",
         .place =
             [&target](const fs::path& file) {
                 std::ofstream(target) << "";
                 fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
                 fs::create_symlink(target, file);
             },
         .opened = -1,
         .said = "it is a symbolic link"},
        // Another name of an owner-only file: whoever made it reads the records.
        {.name = "hard link to an owner-only file",
         .place =
             [&target](const fs::path& file) {
                 std::ofstream(target) << "";
                 fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
                 fs::create_hard_link(target, file);
             },
         .opened = -1,
         .said = "it has more than one link"},
        {.name = "FIFO", .place = [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         .opened = -1,
         .said = "it is a FIFO"},
        {.name = "own file open to others", .place = openToOthers, .opened = 0, .said = ""},
    };
    for (const PlacedCase& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && ::geteuid() != 0) continue;
        const fs::path file = folder_ / (std::string("placed-") + row.name);
        row.place(file);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(CLogger::instance().open(file, 1000), row.opened);
        // A second try at the same name says nothing more.
        EXPECT_EQ(CLogger::instance().open(file, 1000), row.opened);
        const std::string stderrText = ::testing::internal::GetCapturedStderr();
        if (row.said.empty()) {
            EXPECT_EQ(stderrText, "");
        } else {
            EXPECT_EQ(stderrText, "Lumikon: logging is off: the log file " + file.string() + " is not written to: " +
                                      row.said + " (set TMPDIR to a folder of your own)\n");
        }
        CLogger::instance().info("Lumikon", "placed file record");
        CLogger::instance().close();
        if (row.name == std::string("FIFO")) {
            // Not even opened: a reader waiting on it has seen no writer come.
            std::atomic<bool> woken = false;
            std::thread reader([&] {
                const int fd = ::open(file.c_str(), O_RDONLY);
                woken = true;
                if (fd >= 0) ::close(fd);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(CLogger::instance().open(file, 1000), -1);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            EXPECT_FALSE(woken.load());
            const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);  // lets the reader go
            reader.join();
            if (writer >= 0) ::close(writer);
        }
        const bool written = fs::is_regular_file(fs::symlink_status(file)) &&
                             readAll(file).find("placed file record") != std::string::npos;
        EXPECT_EQ(written, row.opened == 0);
        EXPECT_EQ(readAll(debugFile_).find("placed file record") != std::string::npos, row.opened == -1);
        if (written) {
            EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        }
        fs::remove(debugFile_);
    }
    EXPECT_EQ(readAll(target), "");
}

// Another user swaps their FIFO in for the log while the log is opened, in the
// shared temporary folder: the FIFO is never opened, not even for the moment
// it takes to see what it is; its reader would see a writer come and go.
TEST_F(ViewerLogTest, AFifoSwappedInWhileTheLogIsOpenedIsNeverOpened) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a FIFO to another user needs root";
    fs::permissions(folder_, fs::perms::all | fs::perms::sticky_bit);
    const fs::path file = folder_ / "Lumikon.log";
    const fs::path fifo = folder_ / "theirs";
    std::ofstream(file) << "";
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(fifo.c_str(), 0666), 0);
    ASSERT_EQ(::chown(fifo.c_str(), 65534, 65534), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    unsetenv("VANTREL_DEBUG_OUTPUT");
    std::atomic<bool> done{false};
    std::thread swapper([&] {
        while (!done) ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, fifo.c_str(), RENAME_EXCHANGE);
    });
    int refused = 0;
    ::testing::internal::CaptureStderr();
    for (int attempt = 0; attempt < 20000; ++attempt) {
        if (CLogger::instance().open(file, 1000) != 0) ++refused;
        CLogger::instance().close();
    }
    ::testing::internal::GetCapturedStderr();
    done = true;
    swapper.join();
    // A writer that came and went leaves the reader a hang-up.
    pollfd watched{reader, POLLIN, 0};
    ASSERT_GE(::poll(&watched, 1, 0), 0);
    EXPECT_EQ(watched.revents & POLLHUP, 0) << "the FIFO was opened";
    EXPECT_GT(refused, 0) << "the swap never met an open";
    ::close(reader);
}

}  // namespace
}  // namespace lumikon
