// BrindoSetup's rule on a clock the test drives: the password's tries, what
// is printed on each path, and which viewer starts with what.
#include "launcher/BrindoSetup.h"
#include "launcher/ConsoleHandoverLog.h"
#include "launcher/PasswordPipe.h"

#include "platform/Clock.h"
#include "tests/unit/viewer/handover/HandoverTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumikon::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kCheckingText = "\r\nchecking for password...";

// A fake clock that runs a step when the program has slept a given number of times.
class SteppedClock : public platform::FakeClock {
public:
    void sleepFor(Duration duration) override {
        platform::FakeClock::sleepFor(duration);
        ++sleeps;
        if (sleeps == stepAt && step) step();
    }
    int sleeps = 0;
    int stepAt = 0;
    std::function<void()> step;
};

std::size_t countOf(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
    return count;
}

class BrindoSetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        platform::setClockForTesting(&clock);
        paths = {"", "", (folder.path / "tvnviewer").string(), (folder.path / "Brindo").string()};
        writeRecordingViewer(paths.tvnViewer, folder.path / "tvn.record");
        writeRecordingViewer(paths.brindo, folder.path / "brindo.record");
        pipe = (folder.path / "pipe").string();
    }
    void TearDown() override {
        release = true;
        if (writer.joinable()) writer.join();
        platform::setClockForTesting(nullptr);
    }
    // Makes the FIFO and a peer that connects once a reader is there, sends
    // `bytes` and closes, or holds it silent until the test ends.
    void servePassword(std::string bytes, bool silent = false) {
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
        writer = std::thread([this, bytes, silent] {
            int fd = -1;
            while (fd < 0 && !release) {
                fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
                if (fd < 0) std::this_thread::sleep_for(1ms);
            }
            if (fd < 0) return;
            if (!bytes.empty()) (void)!::write(fd, bytes.data(), bytes.size());
            while (silent && !release) std::this_thread::sleep_for(1ms);
            ::close(fd);
        });
    }
    // A peer that is there answers at once; the waits only bound the silent ones.
    int run(const std::vector<std::string>& arguments, std::chrono::milliseconds readWait = 5s) {
        std::FILE* failures = std::tmpfile();
        const int code = runBrindoSetup(arguments, log, paths, pipe, readWait, failures != nullptr ? failures : stderr);
        failuresSaid.clear();
        if (failures != nullptr) {
            std::rewind(failures);
            for (int c = std::fgetc(failures); c != EOF; c = std::fgetc(failures)) failuresSaid.push_back(char(c));
            std::fclose(failures);
        }
        return code;
    }

    HandoverFolder folder;
    SteppedClock clock;
    OutsideViewerPaths paths;
    RecordingHandoverLog log;
    std::string pipe;
    std::thread writer;
    std::atomic<bool> release{false};
    // What the last run said on its failure stream (standard error).
    std::string failuresSaid;
};

TEST_F(BrindoSetupTest, HostAndPortFetchThePasswordAndStartTheTvnViewer) {
    servePassword(std::string("s3cret\0rest", 11));
    EXPECT_EQ(run({"./BrindoSetup", "127.0.0.1", "5900"}), 0);

    const ViewerRecord record = readViewerRecord(folder.path / "tvn.record");
    EXPECT_EQ(record.arguments, (std::vector<std::string>{"-host=127.0.0.1", "-port=5900"}));
    EXPECT_EQ(blockText(record), "s3cret");
    EXPECT_EQ(log.all(), "Application executable: ./BrindoSetup"
                         "IPAddress: 127.0.0.1, AvailablePort: 5900"
                         "\r\nchecking for password..."
                         "\r\n\r\nPassword Retrieved!!\n"
                         "Create message server successful.\n"
                         "Launching application: " + paths.tvnViewer + "\n"
                         "With arguments:  -host=127.0.0.1 -port=5900\n"
                         "Delete message server successful.\n");
    // Even the try that found the password waits its interval.
    EXPECT_EQ(clock.totalSlept(), std::chrono::steady_clock::duration(2s));
}

TEST_F(BrindoSetupTest, APipeThatAppearsLateIsReadOnTheSixthTry) {
    clock.stepAt = 5;
    clock.step = [this] { servePassword("late"); };
    EXPECT_EQ(run({"BrindoSetup", "h", "1"}), 0);
    EXPECT_EQ(countOf(log.all(), kCheckingText), 6u);
    EXPECT_EQ(blockText(readViewerRecord(folder.path / "tvn.record")), "late");
}

// Twenty tries, then the reason and a failed exit: the caller learns that no
// viewer was started and why.
TEST_F(BrindoSetupTest, NoPasswordInTwentyTriesSaysWhyStartsNothingAndFails) {
    enum class Pipe { Missing, RegularFile, SilentPeer, PeerClosesAtOnce };
    struct NoPasswordCase {
        const char* what;
        Pipe pipe;
        std::string reason;
    };
    const NoPasswordCase cases[] = {
        {.what = "no FIFO", .pipe = Pipe::Missing, .reason = pipe + " does not exist"},
        {.what = "a regular file", .pipe = Pipe::RegularFile, .reason = pipe + " is not a FIFO"},
        {.what = "a peer that sends nothing", .pipe = Pipe::SilentPeer, .reason = "nothing was sent on " + pipe},
        {.what = "a peer that closes at once", .pipe = Pipe::PeerClosesAtOnce, .reason = "nothing was sent on " + pipe},
    };
    std::string tries = "Application executable: BrindoSetupIPAddress: h, AvailablePort: 1";
    for (int n = 0; n < 20; ++n) tries += kCheckingText;
    for (const NoPasswordCase& row : cases) {
        SCOPED_TRACE(row.what);
        log.lines.clear();
        const auto sleptBefore = clock.totalSlept();
        if (row.pipe == Pipe::RegularFile) std::ofstream(pipe) << "not the password\n";
        if (row.pipe == Pipe::SilentPeer || row.pipe == Pipe::PeerClosesAtOnce) {
            servePassword("", row.pipe == Pipe::SilentPeer);
        }
        EXPECT_EQ(run({"BrindoSetup", "h", "1"}, 10ms), 1);
        EXPECT_EQ(log.all(), tries + "\r\nPassword not retrieved after 20 tries: " + row.reason + "\n");
        EXPECT_EQ(clock.totalSlept() - sleptBefore, std::chrono::steady_clock::duration(40s));
        release = true;
        if (writer.joinable()) writer.join();
        release = false;
        ::unlink(pipe.c_str());
    }
    EXPECT_FALSE(readViewerRecord(folder.path / "tvn.record").ran);
}

// A wrong count is a failed start: the caller gets the usage and a code of
// its own, not the 0 of a viewer that ran.
TEST_F(BrindoSetupTest, OneArgumentStartsBrindoOtherCountsFailWithTheUsage) {
    EXPECT_EQ(run({"BrindoSetup", "connection text"}), 0);
    EXPECT_EQ(blockText(readViewerRecord(folder.path / "brindo.record")), "connection text");
    EXPECT_TRUE(log.lines.empty());

    for (const std::size_t count : {1u, 4u, 5u}) {
        log.lines.clear();
        EXPECT_EQ(run(std::vector<std::string>(count, "x")), kArgumentCountExit);
        EXPECT_EQ(log.all(), "Invalid argument count: " + std::to_string(count) + "\n" + kBrindoSetupUsage);
    }
    EXPECT_FALSE(readViewerRecord(folder.path / "tvn.record").ran);
}

// A viewer that could not be started fails the run, on both paths.
TEST_F(BrindoSetupTest, AViewerThatCannotStartFailsTheRun) {
    paths.brindo = (folder.path / "missing" / "Brindo").string();
    paths.tvnViewer = (folder.path / "missing" / "tvnviewer").string();
    EXPECT_EQ(run({"BrindoSetup", "connection text"}), kViewerNotStartedExit);
    EXPECT_EQ(log.all(), "ShellExecuteEx Failed! (2): " + paths.brindo +
                             " could not be started: No such file or directory");
    log.lines.clear();
    servePassword("pw");
    EXPECT_EQ(run({"BrindoSetup", "127.0.0.1", "5900"}), kViewerNotStartedExit);
    EXPECT_NE(log.all().find("TVN Viewer launch failed!!! with error 2: " + paths.tvnViewer +
                             " could not be started: No such file or directory"),
              std::string::npos)
        << log.all();
}

// A viewer that started but failed fails the launcher, on both paths, and
// the launcher says how it ended; 0 is kept for a viewer that ended with 0.
TEST_F(BrindoSetupTest, AViewerThatFailsFailsTheRunAndItsEndIsSaid) {
    struct EndCase {
        const char* what;
        const char* body;
        std::string said;
    };
    const EndCase cases[] = {
        {"exit code 1", "exit 1\n", " ended with exit code 1\n"},
        {"killed by a signal", "kill -KILL $$\n", " was killed by signal 9 (SIGKILL)\n"},
    };
    for (const EndCase& row : cases) {
        SCOPED_TRACE(row.what);
        for (const std::string& program : {paths.brindo, paths.tvnViewer}) {
            std::ofstream(program) << "#!/bin/sh\n" << row.body;
            ::chmod(program.c_str(), 0700);
        }
        EXPECT_EQ(run({"BrindoSetup", "connection text"}), kViewerFailedExit);
        EXPECT_EQ(failuresSaid, "Error: the viewer " + paths.brindo + row.said);
        servePassword("pw");
        EXPECT_EQ(run({"BrindoSetup", "127.0.0.1", "5900"}), kViewerFailedExit);
        EXPECT_EQ(failuresSaid, "Error: the viewer " + paths.tvnViewer + row.said);
        release = true;
        if (writer.joinable()) writer.join();
        release = false;
        ::unlink(pipe.c_str());
    }
    writeRecordingViewer(paths.brindo, folder.path / "brindo.record");
    EXPECT_EQ(run({"BrindoSetup", "connection text"}), 0);
    EXPECT_EQ(failuresSaid, "");
}

// The console shows one message a line: texts without a line end of their
// own no longer run together, and those with one print as they are; a
// control inside a text is shown escaped.
TEST(ConsoleHandoverLogTest, EachMessageStartsALineAndTheLastOneIsEnded) {
    struct ConsoleCase {
        const char* name;
        std::vector<std::string> texts;
        std::string shown;
    };
    const ConsoleCase rows[] = {
        {.name = "a refused port",
         .texts = {"Application executable: BrindoSetup", "IPAddress: 127.0.0.1, AvailablePort: 70000",
                   "Rejected port: not a number from 1 to 65535\n"},
         .shown = "Application executable: BrindoSetup\nIPAddress: 127.0.0.1, AvailablePort: 70000\n"
                  "Rejected port: not a number from 1 to 65535\n"},
        {.name = "texts that begin with their line end",
         .texts = {"IPAddress: h, AvailablePort: 1", "\r\nchecking for password...", "\r\nchecking for password...",
                   "\r\n\r\nPassword Retrieved!!\n", "Create message server successful.\n",
                   "TVN Viewer launch failed!!! with error 2"},
         .shown = "IPAddress: h, AvailablePort: 1\r\nchecking for password...\r\nchecking for password..."
                  "\r\n\r\nPassword Retrieved!!\nCreate message server successful.\n"
                  "TVN Viewer launch failed!!! with error 2\n"},
        {.name = "nothing printed", .texts = {}, .shown = ""},
        // Whoever passes a text, it forges no line and sends the terminal no escape sequence.
        {.name = "controls inside a text",
         .texts = {"Application executable: /opt/x\n[forged] line\x1b[31m", "\r\nIPAddress: a\r\nb\xc2\x9b, c\n"},
         .shown = "Application executable: /opt/x\\x0a[forged] line\\x1b[31m\r\nIPAddress: a\\x0d\\x0ab\\x9b, c\n"},
    };
    for (const ConsoleCase& row : rows) {
        SCOPED_TRACE(row.name);
        char* buffer = nullptr;
        std::size_t size = 0;
        std::FILE* out = ::open_memstream(&buffer, &size);
        ASSERT_NE(out, nullptr);
        {
            ConsoleHandoverLog console(out);
            for (std::size_t n = 0; n < row.texts.size(); ++n) {
                n % 2 == 0 ? console.info(row.texts[n]) : console.error(row.texts[n]);
            }
        }
        std::fclose(out);
        EXPECT_EQ(std::string(buffer, size), row.shown);
        std::free(buffer);
    }
}

// Host and port go on the TVN viewer's command line: one that is not what
// it says is refused before the password is asked for.
TEST_F(BrindoSetupTest, AHostOrPortThatIsNotOneFetchesNoPasswordAndStartsNothing) {
    struct HostileWords {
        const char* host;
        const char* port;
        const char* line;
    };
    const HostileWords rows[] = {
        {.host = "-via", .port = "5900", .line = "Rejected host: not a host name or address\n"},
        {.host = "x=y", .port = "5900", .line = "Rejected host: not a host name or address\n"},
        {.host = "h", .port = "1;id", .line = "Rejected port: not a number from 1 to 65535\n"},
    };
    for (const HostileWords& row : rows) {
        SCOPED_TRACE(row.host + std::string(" ") + row.port);
        log.lines.clear();
        EXPECT_EQ(run({"BrindoSetup", row.host, row.port}, 10ms), kRefusedTargetExit);
        EXPECT_EQ(log.all(), std::string("Application executable: BrindoSetupIPAddress: ") + row.host +
                                 ", AvailablePort: " + row.port + row.line);
    }
    EXPECT_EQ(clock.totalSlept(), std::chrono::steady_clock::duration::zero());
    EXPECT_FALSE(readViewerRecord(folder.path / "tvn.record").ran);
}

TEST(PasswordPipePathTest, VariableThenRuntimeFolderThenTheUsersRunFolder) {
    struct PipePathCase {
        const char* configured;
        const char* runtime;
        std::string expected;
    };
    const PipePathCase cases[] = {
        {"/tmp/my.fifo", "/run/user/7", "/tmp/my.fifo"},
        {"", "/run/user/7", "/run/user/7/myNorvexNamedPipe"},
        {nullptr, "/xdg", "/xdg/myNorvexNamedPipe"},
        {nullptr, nullptr, "/run/user/" + std::to_string(::getuid()) + "/myNorvexNamedPipe"},
    };
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = saved != nullptr;
    const std::string savedRuntime = saved != nullptr ? saved : "";
    for (const PipePathCase& row : cases) {
        row.configured != nullptr ? ::setenv(kPasswordPipeVariable, row.configured, 1) : ::unsetenv(kPasswordPipeVariable);
        row.runtime != nullptr ? ::setenv("XDG_RUNTIME_DIR", row.runtime, 1) : ::unsetenv("XDG_RUNTIME_DIR");
        EXPECT_EQ(passwordPipePath(), row.expected);
    }
    ::unsetenv(kPasswordPipeVariable);
    hadRuntime ? ::setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1) : ::unsetenv("XDG_RUNTIME_DIR");
}

}  // namespace
}  // namespace lumikon::test
