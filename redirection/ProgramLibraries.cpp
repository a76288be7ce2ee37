#include "redirection/ProgramLibraries.h"

#include "redirection/ProgramFormat.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include <elf.h>
#include <fcntl.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {

namespace {

namespace fs = std::filesystem;

// Bounds on what one file may make us read: a broken or hostile file gives
// no libraries rather than a large allocation.
constexpr std::size_t kLibraryTableLimit = 65536;
constexpr std::size_t kLibraryStringsLimit = 1 << 20;
// The most libraries followed: a real program links a few hundred.
constexpr std::size_t kLibraryWalkLimit = 2048;
// How deep ld.so.conf's include lines are followed.
constexpr int kLibraryConfDepth = 8;

class LibraryFile {
public:
    explicit LibraryFile(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    LibraryFile(const LibraryFile&) = delete;
    LibraryFile& operator=(const LibraryFile&) = delete;
    ~LibraryFile()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }
    bool readAt(void* into, std::size_t size, std::uint64_t offset) const
    {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got =
                ::pread(fd_, static_cast<char*>(into) + done, size - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            done += static_cast<std::size_t>(got);
        }
        return true;
    }

private:
    int fd_;
};

// The name at `offset` of the string table, if it ends within it.
std::optional<std::string> tableString(const std::string& table, std::uint64_t offset)
{
    if (offset >= table.size()) return std::nullopt;
    const std::size_t end = table.find('\0', static_cast<std::size_t>(offset));
    if (end == std::string::npos) return std::nullopt;
    return table.substr(static_cast<std::size_t>(offset), end - static_cast<std::size_t>(offset));
}

template <typename Header, typename ProgramHeader, typename Dynamic>
ElfDynamicNames readDynamicOfClass(const LibraryFile& file)
{
    Header header{};
    if (!file.readAt(&header, sizeof header, 0) || header.e_phentsize != sizeof(ProgramHeader) ||
        header.e_phnum * sizeof(ProgramHeader) > kLibraryTableLimit) {
        return {};
    }
    std::vector<ProgramHeader> loads;
    std::optional<ProgramHeader> dynamic;
    for (unsigned index = 0; index < header.e_phnum; ++index) {
        ProgramHeader entry{};
        if (!file.readAt(&entry, sizeof entry, header.e_phoff + index * sizeof(ProgramHeader))) return {};
        if (entry.p_type == PT_LOAD) loads.push_back(entry);
        if (entry.p_type == PT_DYNAMIC) dynamic = entry;
    }
    if (!dynamic || dynamic->p_filesz > kLibraryTableLimit * sizeof(Dynamic)) return {};
    std::vector<Dynamic> entries(dynamic->p_filesz / sizeof(Dynamic));
    if (!file.readAt(entries.data(), entries.size() * sizeof(Dynamic), dynamic->p_offset)) return {};
    std::uint64_t tableAddress = 0;
    std::uint64_t tableSize = 0;
    for (const Dynamic& entry : entries) {
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_STRTAB) tableAddress = entry.d_un.d_ptr;
        if (entry.d_tag == DT_STRSZ) tableSize = entry.d_un.d_val;
    }
    if (tableSize == 0 || tableSize > kLibraryStringsLimit) return {};
    // The table is named by its address once loaded: its place in the file
    // is that of the segment holding it.
    std::optional<std::uint64_t> tableOffset;
    for (const ProgramHeader& load : loads) {
        if (tableAddress >= load.p_vaddr && tableAddress - load.p_vaddr < load.p_filesz) {
            tableOffset = load.p_offset + (tableAddress - load.p_vaddr);
        }
    }
    std::string table(static_cast<std::size_t>(tableSize), '\0');
    if (!tableOffset || !file.readAt(table.data(), table.size(), *tableOffset)) return {};
    ElfDynamicNames names;
    for (const Dynamic& entry : entries) {
        if (entry.d_tag == DT_NULL) break;
        const std::optional<std::string> text = tableString(table, entry.d_un.d_val);
        if (!text) continue;
        if (entry.d_tag == DT_NEEDED) names.needed.push_back(*text);
        if (entry.d_tag == DT_RPATH) names.rpath = *text;
        if (entry.d_tag == DT_RUNPATH) names.runpath = *text;
    }
    return names;
}

// The ELF class of a file (ELFCLASS32, ELFCLASS64), 0 for none.
unsigned char elfClassOf(const LibraryFile& file)
{
    unsigned char ident[EI_NIDENT]{};
    if (!file.readAt(ident, sizeof ident, 0) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return 0;
    return ident[EI_CLASS];
}

std::vector<std::string> splitFolders(const std::string& list, const std::string& origin)
{
    std::vector<std::string> folders;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find_first_of(":;", start);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(start, end - start);
        for (const char* token : {"$ORIGIN", "${ORIGIN}"}) {
            for (std::size_t at = folder.find(token); at != std::string::npos; at = folder.find(token)) {
                folder.replace(at, std::strlen(token), origin);
            }
        }
        if (!folder.empty()) folders.push_back(folder);
        start = end + 1;
    }
    return folders;
}

// The folders ld.so.conf lists (and those of the files it includes), which
// its cache is made from.
void confFolders(const std::string& path, int depth, std::vector<std::string>& folders)
{
    if (depth > kLibraryConfDepth) return;
    std::ifstream conf(path);
    for (std::string line; std::getline(conf, line);) {
        line = line.substr(0, line.find('#'));
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos) continue;
        line = line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
        if (line.rfind("include", 0) == 0 && line.size() > 7 && (line[7] == ' ' || line[7] == '\t')) {
            std::string pattern = line.substr(line.find_first_not_of(" \t", 7));
            if (pattern.front() != '/') pattern = (fs::path(path).parent_path() / pattern).string();
            glob_t found{};
            if (::glob(pattern.c_str(), 0, nullptr, &found) == 0) {
                for (std::size_t n = 0; n < found.gl_pathc; ++n) confFolders(found.gl_pathv[n], depth + 1, folders);
            }
            ::globfree(&found);
            continue;
        }
        folders.push_back(line);
    }
}

// Where the loader looks after an object's own paths and LD_LIBRARY_PATH.
std::vector<std::string> systemLibraryFolders()
{
    std::vector<std::string> folders;
    confFolders("/etc/ld.so.conf", 0, folders);
    for (const char* folder : {"/lib", "/usr/lib", "/lib64", "/usr/lib64"}) folders.emplace_back(folder);
    return folders;
}

// The first file named `name` in `folders` of the program's class.
std::optional<std::string> findLibrary(const std::string& name, const std::vector<std::string>& folders,
                                       unsigned char elfClass)
{
    for (const std::string& folder : folders) {
        const std::string candidate = (fs::path(folder) / name).string();
        struct stat info{};
        if (::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        const LibraryFile file(candidate);
        if (file.isOpen() && elfClassOf(file) == elfClass) return candidate;
    }
    return std::nullopt;
}

}  // namespace

ElfDynamicNames readElfDynamicNames(const std::string& path)
{
    const LibraryFile file(path);
    if (!file.isOpen()) return {};
    switch (elfClassOf(file)) {
    case ELFCLASS64: return readDynamicOfClass<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(file);
    case ELFCLASS32: return readDynamicOfClass<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(file);
    default: return {};
    }
}

std::vector<std::string> programLibrariesFromFiles(const std::string& path)
{
    const std::string image = programElfImage(path);
    if (image.empty()) return {};
    const LibraryFile program(image);
    const unsigned char elfClass = program.isOpen() ? elfClassOf(program) : 0;
    if (elfClass == 0) return {};
    const char* given = std::getenv("LD_LIBRARY_PATH");
    const std::vector<std::string> environmentFolders = splitFolders(given != nullptr ? given : "", ".");
    const std::vector<std::string> systemFolders = systemLibraryFolders();
    // The executable's DT_RPATH serves every library it brings in that has no DT_RUNPATH.
    const ElfDynamicNames programNames = readElfDynamicNames(image);
    const std::string programOrigin = fs::path(image).parent_path().string();

    std::vector<std::string> libraries;
    std::set<std::string> seen;
    std::deque<std::pair<std::string, ElfDynamicNames>> pending{{image, programNames}};
    while (!pending.empty() && libraries.size() < kLibraryWalkLimit) {
        const auto [object, names] = pending.front();
        pending.pop_front();
        const std::string origin = fs::path(object).parent_path().string();
        std::vector<std::string> folders;
        if (names.runpath.empty()) {
            folders = splitFolders(names.rpath, origin);
            if (object != image && programNames.runpath.empty()) {
                for (std::string& folder : splitFolders(programNames.rpath, programOrigin)) folders.push_back(folder);
            }
        }
        folders.insert(folders.end(), environmentFolders.begin(), environmentFolders.end());
        for (std::string& folder : splitFolders(names.runpath, origin)) folders.push_back(folder);
        folders.insert(folders.end(), systemFolders.begin(), systemFolders.end());
        for (const std::string& name : names.needed) {
            if (!seen.insert(name).second) continue;
            const std::optional<std::string> found =
                name.find('/') != std::string::npos ? std::optional<std::string>(name)
                                                    : findLibrary(name, folders, elfClass);
            libraries.push_back(found.value_or(name));
            if (found) pending.emplace_back(*found, readElfDynamicNames(*found));
        }
    }
    return libraries;
}

}  // namespace vantrel
