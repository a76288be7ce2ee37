// The viewer's check run as a KVM start reads it: stand-in programs end as
// the viewer, its loader or a hung display would, and each end is told apart;
// nothing is left running and nothing is waited on for ever.
#include "redirection/LumikonCheckRun.h"

#include "platform/Interruption.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using Kind = LumikonCheckVerdict::Kind;

fs::path checkRunFolder()
{
    fs::path folder = fs::path(::testing::TempDir()) / ("checkrun-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    return folder;
}

fs::path program(const std::string& name, const std::string& text)
{
    const fs::path path = checkRunFolder() / name;
    std::ofstream(path) << text;
    fs::permissions(path, fs::perms::owner_all);
    return path;
}

std::string readWhole(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(LumikonCheckRun, EachEndIsToldApart)
{
    struct Row {
        const char* name;
        std::string script;
        Kind kind;
        int exitCode;
        std::string reason;  // the start of it
    };
    const Row rows[] = {
        {"ready", "#!/bin/sh\nexit 0\n", Kind::Ready, 0, ""},
        {"no display, usage after the reason",
         "#!/bin/sh\necho 'qt.qpa.xcb: could not connect to display :5' >&2\n"
         "echo 'Lumikon: no display to show the viewer on: could not connect to display :5' >&2\n"
         "echo 'Usage: Lumikon -h HOST' >&2\nexit 1\n",
         Kind::Refused, 1, "no display to show the viewer on: could not connect to display :5"},
        {"command line refused", "#!/bin/sh\necho 'Lumikon: invalid port +1 (-rp ...)'\nexit 3\n", Kind::Refused, 3,
         "invalid port +1 (-rp ...)"},
        {"control codes of a display server", "#!/bin/sh\nprintf 'Lumikon: refused \\033[2J here\\n' >&2\nexit 1\n",
         Kind::Refused, 1, "refused ?[2J here"},
        {"the loader refuses",
         "#!/bin/sh\necho \"$0: error while loading shared libraries: libq.so.6\" >&2\nexit 127\n", Kind::NotStarted,
         0, "the system does not start it: it ended before it answered (exit code 127): "},
        {"a viewer code without the viewer's words", "#!/bin/sh\nexit 1\n", Kind::NotStarted, 0,
         "the system does not start it: it ended before it answered (exit code 1)"},
        {"a signal", "#!/bin/sh\nkill -SEGV $$\n", Kind::NotStarted, 0,
         "the system does not start it: it ended before it answered (signal Segmentation fault)"},
        {"more output than a pipe holds", "#!/bin/sh\nhead -c 300000 /dev/zero | tr '\\0' x\nexit 0\n", Kind::Ready, 0,
         ""},
        {"no program at all", "no program, no interpreter line\n", Kind::NotStarted, 0,
         "it is not a program for this machine"},
        {"its interpreter missing", "#!/nonexistent/interp\n", Kind::NotStarted, 0,
         "its interpreter /nonexistent/interp does not exist"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LumikonCheckVerdict verdict = runLumikonCheck(program("viewer", row.script).string(), {"-h", "h"});
        EXPECT_EQ(verdict.kind, row.kind) << verdict.reason;
        EXPECT_EQ(verdict.exitCode, row.exitCode);
        EXPECT_EQ(verdict.reason.substr(0, row.reason.size()), row.reason);
    }
}

TEST(LumikonCheckRun, TheCheckOptionComesFirstWithTheStartsOwnWordsAfterIt)
{
    const fs::path record = checkRunFolder() / "words";
    const fs::path viewer = program("recording", "#!/bin/sh\nprintf '%s|' \"$@\" > \"" + record.string() +
                                                     "\"\nread line && exit 9\nexit 0\n");
    const LumikonCheckVerdict verdict = runLumikonCheck(viewer.string(), {"-i", "/k", "-u", "kvm", "-h", "x y"});
    EXPECT_EQ(verdict.kind, Kind::Ready) << "standard input is /dev/null: " << verdict.reason;
    EXPECT_EQ(readWhole(record), "-check|-i|/k|-u|kvm|-h|x y|");
}

TEST(LumikonCheckRun, ARunThatDoesNotEndIsEndedAtItsLimit)
{
    // Stuck in its loading, and stuck on its display (keeping its output
    // open, or closing it and going on: its end alone tells then).
    const fs::path pidFile = checkRunFolder() / "pid";
    const std::string opening = std::string("echo '") + kLumikonCheckDisplayLine + "'\n";
    struct Row {
        const char* name;
        std::string script;
        std::string reason;
    };
    const Row rows[] = {
        {"loading", "exec sleep 60\n", "it did not get as far as its display within "},
        {"display", opening + "echo 'qt.qpa.xcb: waiting'\nexec sleep 60\n",
         "it did not answer within 1 second of opening its display: qt.qpa.xcb: waiting"},
        {"display, output closed", opening + "exec sleep 60 >&- 2>&-\n",
         "it did not answer within 1 second of opening its display"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove(pidFile);
        const fs::path viewer = program("hanging", "#!/bin/sh\necho $$ > " + pidFile.string() + "\n" + row.script);
        const LumikonCheckVerdict verdict = runLumikonCheck(
            viewer.string(), {}, {std::chrono::milliseconds(300), std::chrono::milliseconds(300)});
        EXPECT_EQ(verdict.kind, Kind::NoAnswer);
        EXPECT_EQ(verdict.reason.substr(0, row.reason.size()), row.reason);
        const pid_t pid = std::stoi(readWhole(pidFile));
        EXPECT_EQ(::kill(pid, 0), -1) << "nothing is left running";
        EXPECT_EQ(errno, ESRCH);
    }
}

TEST(LumikonCheckRun, AnInterruptionEndsTheCheckRun)
{
    const fs::path pidFile = checkRunFolder() / "interrupted-pid";
    fs::remove(pidFile);
    // The pid file appears whole, once the program waits.
    const std::string written = pidFile.string() + ".new";
    const fs::path viewer = program("waiting", "#!/bin/sh\necho $$ > " + written + " && mv " + written + " " +
                                                   pidFile.string() + "\nexec sleep 60\n");
    {
        const platform::InterruptScope scope;
        // The user's Ctrl+C once the check run waits.
        std::thread user([&pidFile] {
            for (int tries = 0; tries < 3000 && !fs::exists(pidFile); ++tries) ::usleep(10000);
            ::kill(::getpid(), SIGINT);
        });
        EXPECT_THROW(runLumikonCheck(viewer.string(), {}), platform::EInterrupted);
        user.join();
    }
    platform::resetInterruptionForTesting();
    ASSERT_TRUE(fs::exists(pidFile));
    EXPECT_EQ(::kill(std::stoi(readWhole(pidFile)), 0), -1) << "ended and reaped";
}

// The terminal's Ctrl+C reaches the check run too (one process group) and
// may end it before the start's wait wakes: that is the user's interruption,
// not a viewer the system cannot start.
TEST(LumikonCheckRun, ACtrlCThatAlsoEndedTheCheckRunIsTheInterruption)
{
    const fs::path pidFile = checkRunFolder() / "ctrl-c-pid";
    fs::remove(pidFile);
    // The terminal signals us first, then the viewer, as the kernel does for a process group.
    const fs::path viewer =
        program("ctrl-c", "#!/bin/sh\necho $$ > " + pidFile.string() + "\nkill -INT $PPID\nkill -INT $$\n");
    {
        const platform::InterruptScope scope;
        LumikonCheckRun run(viewer.string(), {});
        // Both ends are in before the verdict is asked for.
        siginfo_t ended{};
        while (::waitid(P_ALL, 0, &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        EXPECT_THROW(run.verdict(), platform::EInterrupted);
    }
    platform::resetInterruptionForTesting();
    ASSERT_TRUE(fs::exists(pidFile));
    EXPECT_EQ(::kill(std::stoi(readWhole(pidFile)), 0), -1) << "reaped";
}

}  // namespace
}  // namespace vantrel
