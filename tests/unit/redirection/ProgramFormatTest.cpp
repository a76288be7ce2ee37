// Whether a file is a program the system starts: each row is judged by
// examineProgram and then started for real, so the judgement is checked
// against the kernel's own answer.
#include "redirection/ProgramFormat.h"

#include "redirection/ChildProcess.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

// The process id in the name keeps parallel runs apart, and a folder left by an earlier run under
// the same id is emptied first. Within one run each test must pass a name of its own, or it would
// wipe the other's files.
fs::path programFormatFolder(const std::string& name)
{
    fs::path folder = fs::path(::testing::TempDir()) / (name + "-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

// A file that cannot be opened reads as an empty string, without an error.
std::string fileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path writeProgram(const fs::path& file, const std::string& bytes, fs::perms mode = fs::perms(0755))
{
    // The stream is a temporary, so the file is flushed and closed when this statement ends. Still
    // open for writing, it would make a later execve of it fail with ETXTBSY.
    std::ofstream(file, std::ios::binary) << bytes;
    // Set explicitly, so the umask has no say in the mode a row depends on.
    fs::permissions(file, mode);
    return file;
}

// A real program of this machine, changed by `change`.
std::string changedElf(const std::function<void(std::string&)>& change)
{
    std::string bytes = fileBytes(fs::canonical("/bin/true"));
    change(bytes);
    return bytes;
}

// The ELF header's e_type and e_machine, at the same place in both classes.
void setElfHalf(std::string& bytes, std::size_t offset, std::uint16_t value)
{
    // Writes two bytes in this machine's byte order. The caller answers for `offset + 2` lying
    // inside `bytes`, as nothing is checked here.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The header as the same program for a processor of the other byte order
// would begin.
void otherByteOrder(std::string& bytes)
{
    bytes[EI_DATA] = bytes[EI_DATA] == ELFDATA2LSB ? ELFDATA2MSB : ELFDATA2LSB;
    // Both halves keep their meaning when read in the flipped order: an e_machine of 62 stored as
    // 3E 00 becomes 00 3E. So the byte order is what differs, not the type or the processor.
    for (const std::size_t half : {16, 18}) std::swap(bytes[half], bytes[half + 1]);
}

// The loader a dynamic program names, with its last letter changed.
void breakLoader(std::string& bytes)
{
    const std::size_t at = bytes.find("/ld-linux");
    // In a helper ASSERT leaves only the helper: the test is marked failed, but changedElf goes on
    // with the bytes unchanged.
    ASSERT_NE(at, std::string::npos) << "/bin/true names no loader";
    const std::size_t end = bytes.find('\0', at);
    // One letter is replaced by another, so the length stays and no offset in the file moves. The
    // check for 'Q' makes sure the letter really changes: "ld-linux-x86-64.so.2" becomes
    // "ld-linux-x86-64.so.Q".
    bytes[end - 1] = bytes[end - 1] == 'Q' ? 'R' : 'Q';
}

// The kernel's answer: 0 when the file started (and ended), else execve's errno.
int startError(const std::string& path)
{
    ChildProcess child{{path}};
    // Only a failed launch counts as an error. Once the program has started, its exit status is
    // ignored, and it is waited for so that it has ended before the next row.
    if (launchProcess(child) == -1) return child.launchError;
    waitProcess(child);
    return 0;
}

TEST(ProgramFormatTest, AFileIsJudgedAsTheKernelStartsIt)
{
    const fs::path folder = programFormatFolder("programformat");
    const std::string missing = "/nonexistent/interp";
    const fs::path good = writeProgram(folder / "good", "#!/bin/true\n");
    const fs::path garbage = writeProgram(folder / "garbage", "no program at all\n");
    // No execute bit at all, so that even root, who needs at least one, gets EACCES.
    const fs::path unexecutable = writeProgram(folder / "unexecutable", "#!/bin/true\n", fs::perms(0644));
    const fs::path orphan = writeProgram(folder / "orphan", "#!" + missing + "\n");
    // A chain of scripts: the system starts five, not six.
    fs::path chain = good;
    // `good` is the first script, and each pass names the one before it, up to chain5. A row's own
    // file adds one more: a row naming chain4 makes five scripts (row, chain4, chain3, chain2,
    // good) and starts, while one naming chain5 makes six and ends in ELOOP.
    for (int link = 2; link <= 5; ++link) {
        chain = writeProgram(folder / ("chain" + std::to_string(link)), "#!" + chain.string() + "\n");
    }
    const std::string notHere = "it is not a program for this machine";
    const std::string brokenElf = notHere + ": an ELF file cut short or with a broken header table";
    // `error` is 0 for a file that starts, else execve's errno. `reason` is only the beginning of
    // the expected text, so a row may stop early, as the one ending in "(mode 0644: " does.
    struct Row {
        const char* name;
        std::string bytes;
        int error;
        std::string reason;
    };
    // The ELF rows count on a 64-bit /bin/true. Its header is 64 bytes long, with the program
    // header size at offset 54 and their number at 56. With the table right behind the header, 40
    // bytes end inside the header, 64 just after it, and 200 in the third entry of 56 bytes (64 +
    // 2 * 56 = 176). The 300 letters push the interpreter's end past the first 256 bytes.
    const Row rows[] = {
        {"a script", "#!/bin/true\nexit 1\n", 0, ""},
        {"blanks and an argument", "#! \t/bin/true -x  \n", 0, ""},
        {"no line end", "#!/bin/true", 0, ""},
        {"a program of this machine", fileBytes("/bin/true"), 0, ""},
        {"a script of five", "#!" + (folder / "chain4").string() + "\n", 0, ""},
        {"interpreter missing", "#!" + missing + " -x\n", ENOENT,
         "its interpreter /nonexistent/interp does not exist"},
        {"a Windows line end", "#!/bin/true\r\n", ENOENT, "its interpreter /bin/true\\r does not exist"},
        {"interpreter not executable", "#!" + unexecutable.string() + "\n", EACCES,
         "its interpreter " + unexecutable.string() + " cannot be run: it may not be executed (mode 0644: "},
        {"interpreter a folder", "#!" + folder.string() + "\n", EACCES,
         "its interpreter " + folder.string() + " cannot be run: it is a folder"},
        {"interpreter's interpreter missing", "#!" + orphan.string() + "\n", ENOENT,
         "its interpreter " + orphan.string() + " cannot be run: its interpreter /nonexistent/interp does not exist"},
        {"interpreter no program", "#!" + garbage.string() + "\n", ENOEXEC,
         "its interpreter " + garbage.string() + " cannot be run: " + notHere},
        {"a script of six", "#!" + chain.string() + "\n", ELOOP, "its chain of #! interpreters is longer"},
        {"no interpreter named", "#!  \nexit 0\n", ENOEXEC, "its #! line names no interpreter"},
        {"interpreter past the first bytes", "#!/" + std::string(300, 'a'), ENOEXEC,
         "its #! line names no interpreter within its first 256 bytes"},
        {"text", "no program at all\n", ENOEXEC, notHere + ": neither an ELF executable nor a #! script"},
        {"empty", "", ENOEXEC, notHere},
        {"ELF for another processor", changedElf([](std::string& b) { setElfHalf(b, 18, 0xBEEF); }), ENOEXEC,
         notHere + ": an ELF file for another processor"},
        {"ELF of the other byte order", changedElf(otherByteOrder), ENOEXEC,
         notHere + ": an ELF file of the other byte order"},
        {"ELF object file", changedElf([](std::string& b) { setElfHalf(b, 16, ET_REL); }), ENOEXEC,
         notHere + ": an ELF file that is not an executable"},
        {"ELF cut short", fileBytes("/bin/true").substr(0, 40), ENOEXEC, notHere},
        // The header whole, the program headers cut off, missing or of another size.
        {"ELF cut after its header", fileBytes("/bin/true").substr(0, 64), ENOEXEC, brokenElf},
        {"ELF cut in its header table", fileBytes("/bin/true").substr(0, 200), ENOEXEC, brokenElf},
        {"ELF without program headers", changedElf([](std::string& b) { setElfHalf(b, 56, 0); }), ENOEXEC,
         brokenElf},
        {"ELF with another header size", changedElf([](std::string& b) { setElfHalf(b, 54, 40); }), ENOEXEC,
         brokenElf},
        {"ELF loader missing", changedElf(breakLoader), ENOENT, "its loader /"},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The running number gives each row a file of its own, so no row overwrites a program
        // started before it.
        const fs::path file = writeProgram(folder / ("row" + std::to_string(index++)), row.bytes);
        const ProgramFinding finding = examineProgram(file.string());
        EXPECT_EQ(finding.error, row.error) << finding.reason;
        // `rfind` with position 0 can match only at the very start, so this is a "begins with"
        // test.
        EXPECT_EQ(finding.reason.rfind(row.reason, 0), 0u) << finding.reason;
        EXPECT_EQ(programRunRefusal(file.string()), finding.reason);
        EXPECT_EQ(startError(file.string()), row.error) << "the kernel's answer";
    }
}

// The start names what it lacked, where execve's number alone names the program.
TEST(ProgramFormatTest, AFailedStartSaysWhatFailed)
{
    const fs::path folder = programFormatFolder("programformatstart");
    const fs::path orphan = writeProgram(folder / "orphan", "#!/nonexistent/interp\n");
    ChildProcess child{{orphan.string()}};
    EXPECT_EQ(launchProcess(child), -1);
    EXPECT_EQ(launchFailureText(child),
              "No such file or directory (its interpreter /nonexistent/interp does not exist)");
    // Here the program itself is absent, so the error text stands alone, with no reason in
    // brackets behind it.
    ChildProcess missing{{(folder / "missing").string()}};
    EXPECT_EQ(launchProcess(missing), -1);
    EXPECT_EQ(launchFailureText(missing), "No such file or directory");
}

// A bare name is looked for as the start's PATH search looks for it.
TEST(ProgramFormatTest, ABareNameIsFoundAsThePathSearchFindsIt)
{
    const fs::path folder = programFormatFolder("programformatpath");
    // "none" stays empty: a PATH entry that holds no helper.
    for (const char* entry : {"orphan", "good", "garbage", "mode", "none"}) fs::create_directories(folder / entry);
    const fs::path orphan = writeProgram(folder / "orphan" / "helper", "#!/nonexistent/interp\n");
    const fs::path good = writeProgram(folder / "good" / "helper", "#!/bin/true\n");
    const fs::path garbage = writeProgram(folder / "garbage" / "helper", "no program\n");
    const fs::path unexecutable = writeProgram(folder / "mode" / "helper", "#!/bin/true\n", fs::perms(0644));
    const char* saved = std::getenv("PATH");
    // Copied into a string, because the pointer from getenv may no longer hold the old value once
    // setenv has replaced it.
    const std::string savedPath = saved != nullptr ? saved : "";
    struct Row {
        const char* name;
        std::vector<std::string> entries;
        std::string path;
        std::string reason;
    };
    const std::string entry = folder.string() + "/";
    // An entry whose helper fails with ENOENT or EACCES is passed over, while a file that is no
    // program ends the search. So the first row gets past "orphan" and "mode" to "good", but the
    // second stops at "garbage" although "good" follows. When nothing runs, the first helper found
    // is reported, here the orphan.
    const Row rows[] = {
        {"passes over a missing interpreter and a mode", {"none", "orphan", "mode", "good", "garbage"}, good, ""},
        {"stops at no program", {"orphan", "garbage", "good"}, garbage, "it is not a program for this machine"},
        {"nothing runs: the first found", {"none", "orphan", "mode"}, orphan, "its interpreter /nonexistent/interp"},
        {"nothing there", {"none"}, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string path;
        // The colon goes only between entries. A leading one would make an empty entry, which a
        // PATH search takes as the current folder.
        for (const std::string& name : row.entries) path += (path.empty() ? "" : ":") + entry + name;
        ::setenv("PATH", path.c_str(), 1);
        const ProgramLookup found = lookUpProgram("helper");
        // EXPECT, not ASSERT: leaving the loop early would skip the restoring of PATH below and
        // hand the changed one to later tests in this process.
        EXPECT_EQ(found.path, row.path);
        EXPECT_EQ(found.reason.rfind(row.reason, 0), 0u) << found.reason;
        // The start must succeed exactly when the lookup expects a path and no reason: true for
        // the first row, false for "garbage" and the orphan (a path with a reason) and for the
        // last row (no path).
        EXPECT_EQ(startError("helper") == 0, !row.path.empty() && row.reason.empty()) << "the start's own search";
    }
    ::setenv("PATH", savedPath.c_str(), 1);
    EXPECT_EQ(lookUpProgram(good.string()).path, good.string()) << "a path is taken as it is";
}

}  // namespace
}  // namespace vantrel
