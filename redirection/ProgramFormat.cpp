#include "redirection/ProgramFormat.h"

#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

// The kernel reads this much of a file to choose how to start it; a "#!"
// line must name its interpreter within it.
constexpr std::size_t kExecHeadSize = 256;
// The kernel starts a chain of at most five scripts (the sixth file must be
// a binary): a script found at this depth gives ELOOP.
constexpr int kExecScriptDepthLimit = 5;

// The ELF kind this build is, and the one its kernel also starts (32-bit
// programs on a 64-bit x86 or ARM kernel); machine 0 when this build's
// processor is not known here, so that no ELF file is refused for its machine.
struct ExecElfKind {
    unsigned char fileClass;
    unsigned short machine;
};

constexpr unsigned char kExecElfData =
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
constexpr unsigned char kExecElfClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

#if defined(__x86_64__)
constexpr std::array<ExecElfKind, 2> kExecElfKinds{{{kExecElfClass, EM_X86_64}, {ELFCLASS32, EM_386}}};
#elif defined(__i386__)
constexpr std::array<ExecElfKind, 1> kExecElfKinds{{{ELFCLASS32, EM_386}}};
#elif defined(__aarch64__)
constexpr std::array<ExecElfKind, 2> kExecElfKinds{{{ELFCLASS64, EM_AARCH64}, {ELFCLASS32, EM_ARM}}};
#elif defined(__arm__)
constexpr std::array<ExecElfKind, 1> kExecElfKinds{{{ELFCLASS32, EM_ARM}}};
#elif defined(__riscv)
constexpr std::array<ExecElfKind, 1> kExecElfKinds{{{kExecElfClass, EM_RISCV}}};
#elif defined(__powerpc64__)
constexpr std::array<ExecElfKind, 1> kExecElfKinds{{{ELFCLASS64, EM_PPC64}}};
#elif defined(__powerpc__)
constexpr std::array<ExecElfKind, 1> kExecElfKinds{{{ELFCLASS32, EM_PPC}}};
#elif defined(__s390x__)
constexpr std::array<ExecElfKind, 1> kExecElfKinds{{{ELFCLASS64, EM_S390}}};
#elif defined(__mips__)
constexpr std::array<ExecElfKind, 1> kExecElfKinds{{{kExecElfClass, EM_MIPS}}};
#else
constexpr std::array<ExecElfKind, 1> kExecElfKinds{{{kExecElfClass, 0}}};
#endif

// An open file, closed when it goes.
class ExecFile {
public:
    // Without waiting: what was checked to be a regular file may have been
    // replaced by a FIFO since.
    explicit ExecFile(const std::string& path)
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY))
    {
    }
    ExecFile(const ExecFile&) = delete;
    ExecFile& operator=(const ExecFile&) = delete;
    ~ExecFile()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }
    // The bytes read at `offset`, up to `size` (fewer at the end of the file).
    std::size_t readAt(void* into, std::size_t size, off_t offset) const
    {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::pread(fd_, static_cast<char*>(into) + done, size - done, offset + done);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }

private:
    int fd_;
};

// A name as it stands in a reason: a carriage return left by a Windows
// editor, or any other control byte, is shown, not printed.
std::string execVisibleName(const std::string& name)
{
    std::string shown;
    for (const char c : name) {
        if (c == '\r') {
            shown += "\\r";
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", static_cast<unsigned>(static_cast<unsigned char>(c)));
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

// What open_exec refuses: a file that is not there, not a regular file, or
// not executable for us (root too needs an execute bit; a file system
// mounted noexec refuses here as well).
ProgramFinding execFileFinding(const std::string& path)
{
    struct stat info{};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        const int error = path.empty() ? ENOENT : errno;
        return {error, std::string("it cannot be examined: ") + std::strerror(error)};
    }
    if (S_ISDIR(info.st_mode)) return {EACCES, "it is a folder"};
    if (!S_ISREG(info.st_mode)) return {EACCES, "it is not a regular file"};
    if (::faccessat(AT_FDCWD, path.c_str(), X_OK, AT_EACCESS) != 0) {
        const int error = errno;
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(info.st_mode & 07777));
        return {error, std::string("it may not be executed (mode ") + mode + ": " + std::strerror(error) + ")"};
    }
    return {};
}

// Another file the start needs ("its interpreter", "its loader") and what
// was found of it: `opened` is the judgement of the file itself, where a
// missing one is said plainly, else that of its contents.
ProgramFinding execNeededFileFinding(const char* role, const std::string& path, const ProgramFinding& finding,
                                     bool opened)
{
    // Said once, of the whole chain.
    if (finding.error == 0 || finding.error == ELOOP) return finding;
    const std::string name = execVisibleName(path);
    if (opened && finding.error == ENOENT) return {ENOENT, std::string(role) + " " + name + " does not exist"};
    return {finding.error, std::string(role) + " " + name + " cannot be run: " + finding.reason};
}

constexpr const char* kExecNotForThisMachine = "it is not a program for this machine";

bool execSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
bool execNameEnd(char c) { return c == ' ' || c == '\t' || c == '\0'; }

// The interpreter a "#!" head names, read as the kernel reads it: the first
// word after "#!" up to a blank, a NUL or the line's end, within the head.
// Nothing when the line names none or runs past the head.
std::optional<std::string> execInterpreterName(const std::array<char, kExecHeadSize>& head)
{
    const char* const begin = head.data();
    const char* const last = begin + kExecHeadSize - 1;
    const char* end = static_cast<const char*>(std::memchr(begin, '\n', kExecHeadSize));
    if (end == nullptr) {
        const char* word = begin + 2;
        while (word < last && execSpaceOrTab(*word)) ++word;
        if (word == last) return std::nullopt;
        const char* stop = word;
        while (stop < last && !execNameEnd(*stop)) ++stop;
        if (stop == last) return std::nullopt;
        end = last;
    }
    while (end > begin + 2 && execSpaceOrTab(end[-1])) --end;
    const char* name = begin + 2;
    while (name < end && execSpaceOrTab(*name)) ++name;
    if (name == end) return std::nullopt;
    const char* nameEnd = name;
    while (nameEnd < end && !execNameEnd(*nameEnd)) ++nameEnd;
    return std::string(name, nameEnd);
}

ProgramFinding examineAt(const std::string& path, int depth);

ProgramFinding examineScript(const std::array<char, kExecHeadSize>& head, int depth)
{
    const std::optional<std::string> interpreter = execInterpreterName(head);
    if (!interpreter) return {ENOEXEC, "its #! line names no interpreter within its first 256 bytes"};
    const ProgramFinding opened = execFileFinding(*interpreter);
    if (opened.error != 0) return execNeededFileFinding("its interpreter", *interpreter, opened, true);
    if (depth + 1 > kExecScriptDepthLimit) {
        return {ELOOP, "its chain of #! interpreters is longer than the five scripts the system starts"};
    }
    return execNeededFileFinding("its interpreter", *interpreter, examineAt(*interpreter, depth + 1), false);
}

// An ELF file whose program headers the kernel would not read whole.
ProgramFinding execBrokenElf()
{
    return {ENOEXEC, std::string(kExecNotForThisMachine) + ": an ELF file cut short or with a broken header table"};
}

// The loader an ELF file names (PT_INTERP) into `loader`, its program
// headers read as the kernel reads them: a table or a loader name it cannot
// read whole refuses the file. No loader named: a program that loads itself.
template <typename Header, typename ProgramHeader>
ProgramFinding execElfLoader(const ExecFile& file, const Header& header, std::optional<std::string>& loader)
{
    constexpr std::size_t kTableLimit = 65536;
    if (header.e_phentsize != sizeof(ProgramHeader) || header.e_phnum < 1 ||
        header.e_phnum * sizeof(ProgramHeader) > kTableLimit) {
        return execBrokenElf();
    }
    for (unsigned index = 0; index < header.e_phnum; ++index) {
        ProgramHeader entry{};
        const off_t offset = static_cast<off_t>(header.e_phoff + index * sizeof(ProgramHeader));
        if (file.readAt(&entry, sizeof entry, offset) != sizeof entry) return execBrokenElf();
        if (entry.p_type != PT_INTERP) continue;
        if (entry.p_filesz < 2 || entry.p_filesz > PATH_MAX) return execBrokenElf();
        std::string name(entry.p_filesz, '\0');
        if (file.readAt(name.data(), name.size(), static_cast<off_t>(entry.p_offset)) != name.size() ||
            name.back() != '\0') {
            return execBrokenElf();
        }
        name.resize(std::strlen(name.c_str()));
        loader = std::move(name);
        return {};
    }
    return {};
}

template <typename Header, typename ProgramHeader>
ProgramFinding examineElfOfClass(const ExecFile& file, const std::array<char, kExecHeadSize>& head)
{
    Header header{};
    std::memcpy(&header, head.data(), sizeof header);
    if (header.e_type != ET_EXEC && header.e_type != ET_DYN) {
        return {ENOEXEC, std::string(kExecNotForThisMachine) + ": an ELF file that is not an executable"};
    }
    bool known = false;
    for (const ExecElfKind& kind : kExecElfKinds) {
        known = known || (kind.fileClass == static_cast<unsigned char>(head[EI_CLASS]) &&
                          (kind.machine == 0 || kind.machine == header.e_machine));
    }
    if (!known) return {ENOEXEC, std::string(kExecNotForThisMachine) + ": an ELF file for another processor"};
    std::optional<std::string> loader;
    if (ProgramFinding read = execElfLoader<Header, ProgramHeader>(file, header, loader); read.error != 0) return read;
    if (!loader) return {};
    return execNeededFileFinding("its loader", *loader, execFileFinding(*loader), true);
}

ProgramFinding examineElf(const ExecFile& file, const std::array<char, kExecHeadSize>& head)
{
    if (static_cast<unsigned char>(head[EI_DATA]) != kExecElfData) {
        return {ENOEXEC, std::string(kExecNotForThisMachine) + ": an ELF file of the other byte order"};
    }
    switch (static_cast<unsigned char>(head[EI_CLASS])) {
    case ELFCLASS64: return examineElfOfClass<Elf64_Ehdr, Elf64_Phdr>(file, head);
    case ELFCLASS32: return examineElfOfClass<Elf32_Ehdr, Elf32_Phdr>(file, head);
    default: return {ENOEXEC, std::string(kExecNotForThisMachine) + ": an ELF file of an unknown class"};
    }
}

ProgramFinding examineAt(const std::string& path, int depth)
{
    if (ProgramFinding opened = execFileFinding(path); opened.error != 0) return opened;
    const ExecFile file(path);
    // Execute but no read permission: the kernel may still start it.
    if (!file.isOpen()) return {};
    std::array<char, kExecHeadSize> head{};
    const std::size_t size = file.readAt(head.data(), head.size(), 0);
    if (size >= 2 && head[0] == '#' && head[1] == '!') return examineScript(head, depth);
    if (size >= sizeof(Elf32_Ehdr) && std::memcmp(head.data(), ELFMAG, SELFMAG) == 0) {
        if (head[EI_CLASS] == ELFCLASS64 && size < sizeof(Elf64_Ehdr)) {
            return {ENOEXEC, std::string(kExecNotForThisMachine) + ": a cut ELF header"};
        }
        return examineElf(file, head);
    }
    return {ENOEXEC, std::string(kExecNotForThisMachine) + ": neither an ELF executable nor a #! script"};
}

// Errors after which a PATH search tries the next entry.
bool execSearchGoesOn(int error) { return error == ENOENT || error == EACCES || error == ENOTDIR || error == ESTALE; }

}  // namespace

ProgramFinding examineProgram(const std::string& path) { return examineAt(path, 0); }

std::string programElfImage(const std::string& path)
{
    std::string current = path;
    for (int depth = 0; depth <= kExecScriptDepthLimit; ++depth) {
        const ExecFile file(current);
        if (!file.isOpen()) return {};
        std::array<char, kExecHeadSize> head{};
        const std::size_t size = file.readAt(head.data(), head.size(), 0);
        if (size >= SELFMAG && std::memcmp(head.data(), ELFMAG, SELFMAG) == 0) return current;
        if (size < 2 || head[0] != '#' || head[1] != '!') return {};
        const std::optional<std::string> interpreter = execInterpreterName(head);
        if (!interpreter) return {};
        current = *interpreter;
    }
    return {};
}

ProgramLookup lookUpProgram(const std::string& name)
{
    if (name.find('/') != std::string::npos) return {name, examineProgram(name).reason};
    const char* value = std::getenv("PATH");
    const std::string path = value != nullptr ? value : "";
    ProgramLookup first;
    std::size_t start = 0;
    while (!name.empty() && start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) {
            const std::string candidate = (std::filesystem::path(path.substr(start, end - start)) / name).string();
            struct stat info{};
            if (::stat(candidate.c_str(), &info) == 0) {
                const ProgramFinding finding = examineProgram(candidate);
                if (finding.error == 0 || !execSearchGoesOn(finding.error)) return {candidate, finding.reason};
                if (first.path.empty()) first = {candidate, finding.reason};
            }
        }
        start = end + 1;
    }
    return first;
}

}  // namespace vantrel
