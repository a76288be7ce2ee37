// Launching outside programs: argument vectors reach the program unchanged
// (no shell), exit codes come back, and the PATH lookup.
#include "redirection/ChildProcess.h"

#include "ElfFiles.h"
#include "platform/Interruption.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include <cstddef>

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

fs::path childProcessFolder(const std::string& name)
{
    fs::path folder = fs::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

std::string readWhole(const fs::path& file)
{
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ChildProcessTest, ArgumentsReachTheProgramAsTheyAre)
{
    const fs::path folder = childProcessFolder("childargs");
    const fs::path out = folder / "args.txt";
    // Blanks, quotes, a semicolon and an empty word: a shell would have changed each.
    ChildProcess child{{"/bin/sh", "-c", "printf '%s|' \"$@\" > \"$0\"; exit 3", out.string(), "a b", "\"q\"",
                        "x; rm -rf /", ""}};
    ASSERT_GT(launchProcess(child), 0);
    EXPECT_EQ(waitProcess(child), 3U);
    EXPECT_EQ(readWhole(out), "a b|\"q\"|x; rm -rf /||");

    ChildProcess empty;
    EXPECT_EQ(launchProcess(empty), -1);
    ChildProcess missing{{"/no/such/program"}};
    EXPECT_EQ(launchProcess(missing), -1);
    EXPECT_EQ(missing.processId, 0);
}

// Our output to a pipe or file is buffered: what we printed before the
// program started must come before the program's own output.
TEST(ChildProcessTest, WhatWasPrintedBeforeComesFirst)
{
    const fs::path folder = childProcessFolder("childorder");
    const fs::path out = folder / "out.txt";
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    const int file = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(file, 0);
    ::dup2(file, STDOUT_FILENO);
    ::close(file);
    std::cout << "before\n";
    ChildProcess child{{"/bin/sh", "-c", "echo child"}};
    const bool launched = launchProcess(child) > 0;
    waitProcess(child);
    std::cout.flush();
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ASSERT_TRUE(launched);
    EXPECT_EQ(readWhole(out), "before\nchild\n");
}

// The program gets our standard three descriptors and no other: a socket or
// a file that a library of ours opened without close-on-exec (the
// management connection, a log) is not the terminal program's or the viewer's.
TEST(ChildProcessTest, OnlyTheStandardDescriptorsReachTheProgram)
{
    const int file = ::open("/dev/null", O_RDONLY);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(file, 0);
    ASSERT_GE(socket, 0);
    // Standard error is the control: it is there.
    for (const auto& [fd, code] : {std::pair{STDERR_FILENO, 0U}, std::pair{file, 1U}, std::pair{socket, 1U}}) {
        SCOPED_TRACE(fd);
        ChildProcess child{{"/bin/sh", "-c", "test -e /proc/self/fd/" + std::to_string(fd)}};
        ASSERT_GT(launchProcess(child), 0);
        EXPECT_EQ(waitProcess(child), code);
    }
    ::close(file);
    ::close(socket);
}

// A program run in our place is this process (its id, and so its end, are
// ours: whoever waits for us waits for it), with the additions (a bare name
// removes that variable alone) and our standard three descriptors only; one
// that cannot run leaves us as we were.
TEST(ChildProcessTest, AProgramRunInOurPlaceIsThisProcess)
{
    const int file = ::open("/dev/null", O_RDONLY);
    ASSERT_GE(file, 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ChildProcess missing{{"/no/such/program"}};
        execProcess(missing);
        if (missing.launchError != ENOENT || ::fcntl(file, F_GETFD) == -1) ::_exit(1);
        ::setenv("DROPPED", "ours", 1);
        ::setenv("DROPPEDNOT", "ours", 1);
        ChildProcess program{{"/bin/sh", "-c",
                              "test \"$HANDED\" = given && test $$ = \"$1\" && test ! -e /proc/self/fd/" +
                                  std::to_string(file) +
                                  " && test -z \"${DROPPED+set}\" && test \"$DROPPEDNOT\" = ours && exit 3",
                              "sh", std::to_string(::getpid())}};
        program.environmentAdditions = {"HANDED=given", "DROPPED"};
        execProcess(program);
        ::_exit(2);
    }
    ::close(file);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

// Whoever started us may have left SIGCHLD ignored (`trap '' CHLD` in a
// shell): the system would then reap the program by itself, and a program
// that failed would seem to have succeeded.
TEST(ChildProcessTest, AnIgnoredSigchldLosesNoEnd)
{
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGCHLD, &ignored, &previous), 0);
    ChildProcess child{{"/bin/sh", "-c", "exit 3"}};
    const bool launched = launchProcess(child) > 0;
    const std::uint32_t code = launched ? waitProcess(child) : 0;
    ::sigaction(SIGCHLD, &previous, nullptr);
    ASSERT_TRUE(launched);
    EXPECT_EQ(code, 3U);
}

TEST(ChildProcessTest, AnInterruptedWaitEndsTheProgram)
{
    struct InterruptCase {
        const char* name;
        // A program that leaves SIGTERM unanswered is killed after a grace time.
        bool ignoresSigterm;
    };
    for (const InterruptCase& row : {InterruptCase{.name = "ends when asked", .ignoresSigterm = false},
                                     InterruptCase{.name = "ignores SIGTERM", .ignoresSigterm = true}}) {
        SCOPED_TRACE(row.name);
        {
            // The program inherits the ignored SIGTERM; SIGINT interrupts.
            std::signal(SIGTERM, row.ignoresSigterm ? SIG_IGN : SIG_DFL);
            ChildProcess child{{"sleep", "60"}};
            const pid_t pid = launchProcess(child);
            std::signal(SIGTERM, SIG_DFL);
            ASSERT_GT(pid, 0);
            const platform::InterruptScope scope;
            std::raise(SIGINT);
            EXPECT_THROW(waitProcess(child), platform::EInterrupted);
            EXPECT_EQ(::kill(pid, 0), -1) << "ended and reaped";
            EXPECT_EQ(child.processId, 0);
        }
        platform::resetInterruptionForTesting();
    }
}

// The terminal's Ctrl+C reaches the program too (one process group) and may
// end it before the wait wakes: the command is interrupted all the same, not
// failed by a program that "ended with exit code 130".
TEST(ChildProcessTest, ACtrlCThatAlsoEndedTheProgramIsTheInterruption)
{
    {
        const platform::InterruptScope scope;
        // The terminal signals us first, then the program, as the kernel does for a process group.
        ChildProcess child{{"/bin/sh", "-c", "kill -INT $PPID; kill -INT $$"}};
        const pid_t pid = launchProcess(child);
        ASSERT_GT(pid, 0);
        siginfo_t ended{};
        while (::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
        }
        EXPECT_THROW(waitProcess(child), platform::EInterrupted);
        EXPECT_EQ(::kill(pid, 0), -1) << "reaped";
        EXPECT_EQ(child.processId, 0);
    }
    platform::resetInterruptionForTesting();
}

// A command that may be interrupted waits for its program's end asleep: it
// is woken by the end or by a signal, not every so often to look (a session
// of hours would wake it tens of thousands of times).
TEST(ChildProcessTest, AnInterruptibleWaitSleepsUntilTheEnd)
{
    ChildProcess child{{"sleep", "1"}};
    ASSERT_GT(launchProcess(child), 0);
    const platform::InterruptScope scope;
    rusage before{};
    ::getrusage(RUSAGE_THREAD, &before);
    EXPECT_EQ(waitProcess(child), 0U);
    rusage after{};
    ::getrusage(RUSAGE_THREAD, &after);
    EXPECT_LE(after.ru_nvcsw - before.ru_nvcsw, 3) << "times the waiting thread went to sleep";
}

TEST(ChildProcessTest, PathLookupTakesEntriesLiterally)
{
    const fs::path folder = childProcessFolder("childpath");
    fs::create_directories(folder / "first");
    fs::create_directories(folder / "second");
    std::ofstream(folder / "second" / "terminal").put('x');
    std::ofstream(folder / "second" / "other.exe").put('x');
    const char* saved = std::getenv("PATH");
    const std::string savedPath = saved != nullptr ? saved : "";

    ::setenv("PATH", ((folder / "first").string() + "::" + (folder / "second").string() + "/").c_str(), 1);
    EXPECT_TRUE(findInPath("terminal")) << "the empty entry is skipped, the trailing slash not doubled";
    EXPECT_FALSE(findInPath("other")) << "no extension is tried";
    EXPECT_FALSE(findInPath(""));
    EXPECT_TRUE(findInPath((folder / "second" / "terminal").string())) << "a path is tested as it is";
    EXPECT_FALSE(findInPath((folder / "first" / "terminal").string()));
    ::unsetenv("PATH");
    EXPECT_FALSE(findInPath("terminal"));
    ::setenv("PATH", savedPath.c_str(), 1);
}

// What execve would refuse is found before the start; what it refuses
// anyway is said with its reason.
TEST(ChildProcessTest, AProgramThatCannotRunIsToldApart)
{
    const fs::path folder = childProcessFolder("childrun");
    const fs::path plain = folder / "plain";
    const fs::path script = folder / "script";
    const fs::path garbage = folder / "garbage";
    std::ofstream(plain) << "#!/bin/sh\nexit 0\n";
    std::ofstream(script) << "#!/bin/sh\nexit 0\n";
    std::ofstream(garbage) << "no program at all\n";
    fs::permissions(plain, fs::perms(0644));
    fs::permissions(script, fs::perms(0755));
    fs::permissions(garbage, fs::perms(0755));

    EXPECT_EQ(programRunRefusal(script.string()), "");
    EXPECT_EQ(programRunRefusal(garbage.string()),
              "it is not a program for this machine: neither an ELF executable nor a #! script");
    EXPECT_EQ(programRunRefusal(folder.string()), "it is a folder");
    EXPECT_EQ(programRunRefusal("/dev/null"), "it is not a regular file");
    // Root too: execve wants an execute bit.
    EXPECT_EQ(programRunRefusal(plain.string()).rfind("it may not be executed (mode 0644: ", 0), 0u);
    EXPECT_EQ(programRunRefusal((folder / "missing").string()).rfind("it cannot be examined: ", 0), 0u);

    ChildProcess child{{garbage.string()}};
    EXPECT_EQ(launchProcess(child), -1);
    EXPECT_EQ(launchFailureText(child),
              "Exec format error (it is not a program for this machine: neither an ELF executable nor a #! script)");
}

// ptrace refused with EPERM from here on, as a seccomp filter of a container
// refuses it. False when no filter could be set.
bool forbidTracing()
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ptrace, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// `judge` run in a child process where tracing is forbidden: 0 when it
// holds, 1 when not, 2 when no filter could be set there.
int judgedWithoutTracing(const std::function<bool()>& judge)
{
    const pid_t child = ::fork();
    if (child < 0) return 1;
    if (child == 0) {
        if (!forbidTracing()) ::_exit(2);
        ::_exit(judge() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
    return WEXITSTATUS(status);
}

// Where the system lets no program be traced, the file alone is judged.
TEST(ChildProcessTest, WithoutTracingTheFileIsJudgedByItself)
{
    const fs::path folder = childProcessFolder("childuntraced");
    const fs::path garbage = folder / "garbage";
    std::ofstream(garbage) << "no program at all\n";
    fs::permissions(garbage, fs::perms(0755));
    // A program whose shared library is missing: only its loader knows.
    std::string elf = readWhole("/bin/true");
    const std::string library("libc.so.6\0", 10);
    for (std::size_t at = 0; (at = elf.find(library, at)) != std::string::npos; at += library.size()) {
        elf.replace(at, library.size(), std::string("libq.so.6\0", 10));
    }
    const fs::path noLibrary = folder / "no-library";
    std::ofstream(noLibrary, std::ios::binary) << elf;
    fs::permissions(noLibrary, fs::perms(0755));
    EXPECT_NE(programRunRefusal(noLibrary.string()).find("libq.so.6"), std::string::npos) << "traced, the loader tells";
    const int judged = judgedWithoutTracing([&] {
        return programRunRefusal(garbage.string()) ==
                   "it is not a program for this machine: neither an ELF executable nor a #! script" &&
               programRunRefusal(noLibrary.string()).empty() && programRunRefusal("/bin/true").empty();
    });
    if (judged == 2) GTEST_SKIP() << "no seccomp filter can be set here";
    EXPECT_EQ(judged, 0);
}

// Where only the files tell, a reading that meets one of its bounds (here a
// chain of libraries deeper than any program's) leaves the libraries untold
// and says so; the program is not refused for it.
TEST(ChildProcessTest, WithoutTracingABoundOfTheReadingLeavesTheLibrariesUntold)
{
    const fs::path program = elffiles::writeChain(childProcessFolder("childchain"), 70, "libX11.so.6");
    const int judged = judgedWithoutTracing([&] {
        const ProgramRunCheck check = checkProgramRun(program.string());
        return check.refusal.empty() && check.libraries.size() == 65 &&
               check.libraryLimit == "its libraries need one another more than 64 deep" &&
               checkProgramRun("/bin/true").libraryLimit.empty();
    });
    if (judged == 2) GTEST_SKIP() << "no seccomp filter can be set here";
    EXPECT_EQ(judged, 0);
}

}  // namespace
}  // namespace vantrel
