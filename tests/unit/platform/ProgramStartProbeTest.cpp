#include "platform/ProgramStartProbe.h"

#include "platform/Interruption.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::ProgramStartVerdict;

using Bytes = std::vector<char>;

Bytes readBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path writeProgram(const fs::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<long>(bytes.size()));
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    return path;
}

fs::path writeText(const fs::path& path, const std::string& text) { return writeProgram(path, Bytes(text.begin(), text.end())); }

// A copy of /bin/true whose loader (PT_INTERP) is `loader`, padded with NULs to the original's length.
Bytes withLoader(const std::string& loader)
{
    Bytes bytes = readBytes("/bin/true");
    Elf64_Ehdr header{};
    std::memcpy(&header, bytes.data(), sizeof header);
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr entry{};
        std::memcpy(&entry, bytes.data() + header.e_phoff + static_cast<std::size_t>(i) * header.e_phentsize,
                    sizeof entry);
        if (entry.p_type != PT_INTERP) continue;
        if (loader.size() + 1 > entry.p_filesz) return {};
        std::fill_n(bytes.begin() + static_cast<long>(entry.p_offset), entry.p_filesz, '\0');
        std::copy(loader.begin(), loader.end(), bytes.begin() + static_cast<long>(entry.p_offset));
        return bytes;
    }
    return {};
}

// Every `from` in the bytes made `to` (of the same length).
Bytes replaced(Bytes bytes, const std::string& from, const std::string& to)
{
    for (auto at = bytes.begin(); (at = std::search(at, bytes.end(), from.begin(), from.end())) != bytes.end();) {
        at = std::copy(to.begin(), to.end(), at);
    }
    return bytes;
}

// A static 32-bit x86 program of one PT_LOAD that exits with 0.
Bytes i386Program()
{
    const unsigned char code[] = {0x31, 0xdb, 0xb8, 0x01, 0x00, 0x00, 0x00, 0xcd, 0x80};  // exit(0)
    Elf32_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS32;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_EXEC;
    header.e_machine = EM_386;
    header.e_version = EV_CURRENT;
    const Elf32_Addr base = 0x08048000;
    header.e_entry = base + sizeof(Elf32_Ehdr) + sizeof(Elf32_Phdr);
    header.e_phoff = sizeof(Elf32_Ehdr);
    header.e_ehsize = sizeof(Elf32_Ehdr);
    header.e_phentsize = sizeof(Elf32_Phdr);
    header.e_phnum = 1;
    Elf32_Phdr load{};
    load.p_type = PT_LOAD;
    load.p_vaddr = load.p_paddr = base;
    load.p_filesz = load.p_memsz = sizeof(Elf32_Ehdr) + sizeof(Elf32_Phdr) + sizeof code;
    load.p_flags = PF_R | PF_X;
    load.p_align = 0x1000;
    Bytes bytes(reinterpret_cast<const char*>(&header), reinterpret_cast<const char*>(&header) + sizeof header);
    bytes.insert(bytes.end(), reinterpret_cast<const char*>(&load), reinterpret_cast<const char*>(&load) + sizeof load);
    bytes.insert(bytes.end(), std::begin(code), std::end(code));
    return bytes;
}

class ProgramStartProbeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Loaders named in a patched PT_INTERP live at short paths.
        char pattern[] = "/tmp/psXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(ProgramStartProbeTest, TheSystemsVerdictIsHadWithoutTheProgramRunning)
{
    const Bytes elf = readBytes("/bin/true");
    ASSERT_GT(elf.size(), 4096U);
    const fs::path marker = folder_ / "ran";
    const fs::path text = writeText(folder_ / "text", "no program\n");
    const fs::path empty = writeText(folder_ / "empty", "");
    const fs::path script = writeText(folder_ / "script", "#!/bin/sh\ntouch " + marker.string() + "\n");
    const fs::path cut = writeProgram(folder_ / "cut", Bytes(elf.begin(), elf.begin() + 200));
    Bytes foreignBytes = elf;
    const Elf64_Half otherMachine = EM_S390;
    std::memcpy(foreignBytes.data() + offsetof(Elf64_Ehdr, e_machine), &otherMachine, sizeof otherMachine);
    const fs::path foreign = writeProgram(folder_ / "foreign", foreignBytes);
    const fs::path i386 = writeProgram(folder_ / "i386", i386Program());
    // Six scripts, each the interpreter of the one before: the kernel starts five.
    fs::path chain = writeText(folder_ / "chain0", "#!/bin/sh\ntouch " + marker.string() + "\n");
    std::vector<fs::path> chains{chain};
    for (int depth = 1; depth <= 5; ++depth) {
        chains.push_back(writeText(folder_ / ("chain" + std::to_string(depth)), "#!" + chains.back().string() + "\n"));
    }

    struct Row {
        std::string name;
        fs::path program;
        ProgramStartVerdict::Kind kind;
        // What the reason holds.
        std::string reason;
    };
    using Kind = ProgramStartVerdict::Kind;
    std::vector<Row> rows = {
        {"a dynamic ELF", "/bin/true", Kind::Starts, ""},
        {"a /bin/sh script", script, Kind::Starts, ""},
        {"a chain of five scripts", chains[4], Kind::Starts, ""},
        {"a chain of six scripts", chains[5], Kind::Refused, std::strerror(ELOOP)},
        {"a text file", text, Kind::Refused, std::strerror(ENOEXEC)},
        {"an empty file", empty, Kind::Refused, std::strerror(ENOEXEC)},
        {"a cut ELF", cut, Kind::Refused, ""},
        {"an ELF of another processor", foreign, Kind::Refused, std::strerror(ENOEXEC)},
        {"a missing shared library", writeProgram(folder_ / "nolib", replaced(elf, "libc.so.6", "libq.so.6")),
         Kind::Refused, "libq.so.6: cannot open shared object file"},
    };
    // A loader that is each of the files the kernel does not start.
    for (const auto& [kind, loader] : {std::pair{"a text file", text}, std::pair{"an empty file", empty},
                                        std::pair{"a #! script", script}, std::pair{"a cut ELF", cut},
                                        std::pair{"an ELF of another processor", foreign}}) {
        const Bytes patched = withLoader(loader.string());
        ASSERT_FALSE(patched.empty()) << loader;
        const fs::path program = writeProgram(folder_ / ("loader-" + loader.filename().string()), patched);
        rows.push_back({std::string("a loader that is ") + kind, program, Kind::Refused, ""});
        rows.push_back({std::string("a script run by an ELF whose loader is ") + kind,
                        writeText(folder_ / ("script-" + loader.filename().string()), "#!" + program.string() + "\n"),
                        Kind::Refused, ""});
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ProgramStartVerdict verdict = platform::probeProgramStart(row.program.string());
        if (verdict.kind == Kind::Unknown) GTEST_SKIP() << "no trial start here: " << verdict.reason;
        EXPECT_EQ(verdict.kind, row.kind) << verdict.reason;
        EXPECT_NE(verdict.reason.find(row.reason), std::string::npos) << verdict.reason;
        EXPECT_FALSE(fs::exists(marker)) << "the program itself ran";
    }
    // The kernel that runs 32-bit x86 programs starts this one; one without them refuses it.
    const ProgramStartVerdict verdict = platform::probeProgramStart(i386.string());
    if (verdict.kind == Kind::Refused) {
        EXPECT_EQ(verdict.error, ENOEXEC) << verdict.reason;
    } else {
        EXPECT_EQ(verdict.kind, Kind::Starts) << verdict.reason;
    }
}

TEST_F(ProgramStartProbeTest, NoProcessIsLeftBehind)
{
    const fs::path sleeper = writeText(folder_ / "sleeper", "#!/bin/sh\nexec sleep 60\n");
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(platform::probeProgramStart(sleeper.string()).kind, ProgramStartVerdict::Kind::Starts);
    }
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD) << "a child of the probe is still there";
}

#ifdef PROBE_PREINIT_FIXTURE
// The trial start hands the program only its standard input and output: a
// descriptor its starter left inheritable (a log file, a connection's socket
// opened without close-on-exec) does not reach the program under trial. The
// loader runs the fixture's pre-initialiser before the entry point, so the
// fixture sees the descriptors the program starts with.
TEST_F(ProgramStartProbeTest, NoInheritableDescriptorOfTheStarterReachesTheProgram)
{
    const int file = ::open("/dev/null", O_RDONLY);
    const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(file, 0);
    ASSERT_GE(socket, 0);
    struct Row {
        int fd;
        ProgramStartVerdict::Kind kind;
    };
    using Kind = ProgramStartVerdict::Kind;
    // Standard error is the fixture's control: it is open, so the fixture ends.
    for (const Row& row : {Row{STDERR_FILENO, Kind::Refused}, Row{file, Kind::Starts}, Row{socket, Kind::Starts}}) {
        SCOPED_TRACE(row.fd);
        ::setenv("PROBE_FIXTURE_FD", std::to_string(row.fd).c_str(), 1);
        const ProgramStartVerdict verdict = platform::probeProgramStart(PROBE_PREINIT_FIXTURE);
        ::unsetenv("PROBE_FIXTURE_FD");
        if (verdict.kind == Kind::Unknown) GTEST_SKIP() << "no trial start here: " << verdict.reason;
        EXPECT_EQ(verdict.kind, row.kind) << verdict.reason;
    }
    ::close(file);
    ::close(socket);
}

// A process started before the entry point (by a library's initialiser, or
// here the program's pre-initialiser) is ended before it runs: it would
// outlive the trial, and it is the program's own doing.
TEST_F(ProgramStartProbeTest, AProcessStartedBeforeTheEntryPointNeverRuns)
{
    const fs::path marker = folder_ / "forked";
    ::setenv("PROBE_FIXTURE_FORK", marker.c_str(), 1);
    const ProgramStartVerdict verdict = platform::probeProgramStart(PROBE_PREINIT_FIXTURE);
    ::unsetenv("PROBE_FIXTURE_FORK");
    if (verdict.kind == ProgramStartVerdict::Kind::Unknown) GTEST_SKIP() << "no trial start here: " << verdict.reason;
    EXPECT_EQ(verdict.kind, ProgramStartVerdict::Kind::Starts) << verdict.reason;
    EXPECT_FALSE(fs::exists(marker)) << "the started process ran";
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG | __WALL), -1);
    EXPECT_EQ(errno, ECHILD) << "a process of the trial is still there";
}

// A loader that never brings the program to its entry point: the trial ends
// it at its deadline, or at once when the command is interrupted, and leaves
// neither a process nor a descriptor behind.
TEST_F(ProgramStartProbeTest, ATrialThatNeverReachesTheEntryPointIsEnded)
{
    const fs::path hung = folder_ / "hung";
    const auto descriptors = [] {
        return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
    };
    {
        // Its wake-up pipe is opened once for the process.
        const platform::InterruptScope first;
    }
    const auto before = descriptors();
    ::setenv("PROBE_FIXTURE_HANG", hung.c_str(), 1);
    const ProgramStartVerdict late = platform::probeProgramStart(PROBE_PREINIT_FIXTURE, std::chrono::milliseconds(300));
    if (late.kind == ProgramStartVerdict::Kind::Unknown && !fs::exists(hung)) {
        ::unsetenv("PROBE_FIXTURE_HANG");
        GTEST_SKIP() << "no trial start here: " << late.reason;
    }
    EXPECT_EQ(late.kind, ProgramStartVerdict::Kind::Unknown);
    EXPECT_EQ(late.reason, "its trial start did not reach the program in time");
    fs::remove(hung);
    bool interrupted = false;
    {
        const platform::InterruptScope interruptible;
        // Sent once the program hangs in its loader, well within the deadline.
        std::atomic<bool> over{false};
        std::thread interrupter([&hung, &over] {
            while (!over && !fs::exists(hung)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!over) ::kill(::getpid(), SIGINT);
        });
        try {
            platform::probeProgramStart(PROBE_PREINIT_FIXTURE);
        } catch (const platform::EInterrupted& signal) {
            interrupted = signal.signal == SIGINT;
        }
        over = true;
        interrupter.join();
    }
    platform::resetInterruptionForTesting();
    ::unsetenv("PROBE_FIXTURE_HANG");
    EXPECT_TRUE(interrupted) << "Ctrl-C did not end the trial";
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG | __WALL), -1);
    EXPECT_EQ(errno, ECHILD) << "a process of the trial is still there";
    EXPECT_EQ(descriptors(), before) << "a descriptor of the trial is still open";
}
#endif

}  // namespace
