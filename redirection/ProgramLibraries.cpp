#include "redirection/ProgramLibraries.h"

#include "platform/Interruption.h"
#include "redirection/LoaderSecureMode.h"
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

// Bounds on one file's tables: entries of its program header and dynamic
// tables (a real file has tens).
constexpr std::size_t kLibraryTableLimit = 65536;
// How deep ld.so.conf's include lines are followed.
constexpr int kLibraryConfDepth = 8;
// The first read of a name; a longer one is read again, up to its bound.
constexpr std::size_t kLibraryNameFirstRead = 256;

// What one reading may still spend, and the first bound it met.
class LibraryBudget {
public:
    explicit LibraryBudget(const ProgramLibraryLimits& limits)
        : limits(limits), deadline_(std::chrono::steady_clock::now() + limits.time)
    {
    }
    // Takes `size` bytes of the budget; false once it is spent.
    bool spend(std::size_t size)
    {
        if (limits.bytes - spent_ < size) {
            exceed("the files it reads come to more than " + std::to_string(limits.bytes >> 20) + " MiB");
            return false;
        }
        spent_ += size;
        return true;
    }
    // False once the time is up (or a bound was met); throws where a signal ends the reading.
    bool goOn()
    {
        platform::throwIfInterrupted();
        if (std::chrono::steady_clock::now() >= deadline_) {
            exceed("its files were not read within " +
                   std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limits.time).count()) +
                   " seconds");
        }
        return limit_.empty();
    }
    void exceed(std::string why)
    {
        if (limit_.empty()) limit_ = std::move(why);
    }
    const std::string& limit() const { return limit_; }

    const ProgramLibraryLimits& limits;

private:
    std::chrono::steady_clock::time_point deadline_;
    std::uint64_t spent_ = 0;
    std::string limit_;
};

class LibraryFile {
public:
    LibraryFile(const std::string& path, LibraryBudget& budget)
        : path_(path), budget_(budget), fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK))
    {
    }
    LibraryFile(const LibraryFile&) = delete;
    LibraryFile& operator=(const LibraryFile&) = delete;
    ~LibraryFile()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    bool isOpen() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    LibraryBudget& budget() const { return budget_; }
    // The bytes at `offset`, up to `size` (fewer at the file's end); 0 once the budget is spent.
    std::size_t readSome(void* into, std::size_t size, std::uint64_t offset) const
    {
        if (!budget_.spend(size)) return 0;
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got =
                ::pread(fd_, static_cast<char*>(into) + done, size - done, static_cast<off_t>(offset + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            done += static_cast<std::size_t>(got);
        }
        return done;
    }
    bool readAt(void* into, std::size_t size, std::uint64_t offset) const
    {
        return readSome(into, size, offset) == size;
    }

private:
    std::string path_;
    LibraryBudget& budget_;
    int fd_;
};

// Where a file's string table lies in it.
struct LibraryStrings {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// The string at `at` of the table, if it ends within the table; a string
// longer than `bound` is the budget's limit.
std::optional<std::string> libraryString(const LibraryFile& file, const LibraryStrings& table, std::uint64_t at,
                                         std::size_t bound)
{
    if (at >= table.size) return std::nullopt;
    const std::uint64_t left = table.size - at;
    for (const std::size_t want : {kLibraryNameFirstRead, bound + 1}) {
        std::string text(static_cast<std::size_t>(std::min<std::uint64_t>(want, left)), '\0');
        text.resize(file.readSome(text.data(), text.size(), table.offset + at));
        if (const std::size_t end = text.find('\0'); end != std::string::npos && end <= bound) {
            text.resize(end);
            return text;
        }
        if (text.size() < std::min<std::uint64_t>(want, left)) return std::nullopt;
    }
    if (left > bound) {
        file.budget().exceed("a name in " + file.path() + " is longer than " + std::to_string(bound) + " bytes");
    }
    return std::nullopt;
}

template <typename Header, typename ProgramHeader>
std::optional<std::vector<ProgramHeader>> libraryProgramHeaders(const LibraryFile& file)
{
    Header header{};
    if (!file.readAt(&header, sizeof header, 0) || header.e_phentsize != sizeof(ProgramHeader)) return std::nullopt;
    if (header.e_phnum * sizeof(ProgramHeader) > kLibraryTableLimit) {
        file.budget().exceed(file.path() + " has a program header table of more than 64 KiB");
        return std::nullopt;
    }
    std::vector<ProgramHeader> entries(header.e_phnum);
    if (!file.readAt(entries.data(), entries.size() * sizeof(ProgramHeader), header.e_phoff)) return std::nullopt;
    return entries;
}

// The string table a file's dynamic entries name, placed in the file: the
// table is named by its address once loaded, so its place in the file is
// that of the segment holding it.
template <typename ProgramHeader, typename Dynamic>
std::optional<LibraryStrings> libraryStringTable(const std::vector<ProgramHeader>& headers,
                                                 const std::vector<Dynamic>& entries)
{
    std::uint64_t address = 0;
    LibraryStrings table;
    for (const Dynamic& entry : entries) {
        if (entry.d_tag == DT_NULL) break;
        if (entry.d_tag == DT_STRTAB) address = entry.d_un.d_ptr;
        if (entry.d_tag == DT_STRSZ) table.size = entry.d_un.d_val;
    }
    for (const ProgramHeader& load : headers) {
        if (load.p_type == PT_LOAD && address >= load.p_vaddr && address - load.p_vaddr < load.p_filesz) {
            table.offset = load.p_offset + (address - load.p_vaddr);
            return table.size == 0 ? std::nullopt : std::optional<LibraryStrings>(table);
        }
    }
    return std::nullopt;
}

template <typename Dynamic>
ElfDynamicNames libraryNamesOf(const LibraryFile& file, const std::vector<Dynamic>& entries,
                               const LibraryStrings& table)
{
    LibraryBudget& budget = file.budget();
    const ProgramLibraryLimits& limits = budget.limits;
    ElfDynamicNames names;
    for (const Dynamic& entry : entries) {
        if (entry.d_tag == DT_NULL || !budget.limit().empty()) break;
        const bool needed = entry.d_tag == DT_NEEDED;
        if (!needed && entry.d_tag != DT_RPATH && entry.d_tag != DT_RUNPATH) continue;
        if (needed && names.needed.size() == limits.namesPerObject) {
            budget.exceed(file.path() + " names more than " + std::to_string(limits.namesPerObject) + " libraries");
            break;
        }
        std::optional<std::string> text =
            libraryString(file, table, entry.d_un.d_val, needed ? limits.nameBytes : limits.pathListBytes);
        if (!text) continue;
        if (needed) names.needed.push_back(std::move(*text));
        if (entry.d_tag == DT_RPATH) names.rpath = std::move(*text);
        if (entry.d_tag == DT_RUNPATH) names.runpath = std::move(*text);
    }
    return names;
}

template <typename Header, typename ProgramHeader, typename Dynamic>
ElfDynamicNames readDynamicOfClass(const LibraryFile& file)
{
    const std::optional<std::vector<ProgramHeader>> headers = libraryProgramHeaders<Header, ProgramHeader>(file);
    if (!headers) return {};
    std::optional<ProgramHeader> dynamic;
    for (const ProgramHeader& entry : *headers) {
        if (entry.p_type == PT_DYNAMIC) dynamic = entry;
    }
    if (!dynamic) return {};
    if (dynamic->p_filesz > kLibraryTableLimit * sizeof(Dynamic)) {
        file.budget().exceed(file.path() + " has a dynamic section of more than " +
                             std::to_string(kLibraryTableLimit) + " entries");
        return {};
    }
    std::vector<Dynamic> entries(dynamic->p_filesz / sizeof(Dynamic));
    if (!file.readAt(entries.data(), entries.size() * sizeof(Dynamic), dynamic->p_offset)) return {};
    const std::optional<LibraryStrings> table = libraryStringTable(*headers, entries);
    if (!table) return {};
    return libraryNamesOf(file, entries, *table);
}

// The ELF class of a file (ELFCLASS32, ELFCLASS64), 0 for none.
unsigned char elfClassOf(const LibraryFile& file)
{
    unsigned char ident[EI_NIDENT]{};
    if (!file.readAt(ident, sizeof ident, 0) || std::memcmp(ident, ELFMAG, SELFMAG) != 0) return 0;
    return ident[EI_CLASS];
}

ElfDynamicNames readNamesWithin(const std::string& path, LibraryBudget& budget)
{
    const LibraryFile file(path, budget);
    if (!file.isOpen()) return {};
    ElfDynamicNames names;
    switch (elfClassOf(file)) {
    case ELFCLASS64: names = readDynamicOfClass<Elf64_Ehdr, Elf64_Phdr, Elf64_Dyn>(file); break;
    case ELFCLASS32: names = readDynamicOfClass<Elf32_Ehdr, Elf32_Phdr, Elf32_Dyn>(file); break;
    default: break;
    }
    names.limit = budget.limit();
    return names;
}

// How a search path's $ORIGIN is taken: expanded; dropped with its folder
// (the program's own paths in secure mode, whose folder may be anyone's); or
// expanded only where it begins the folder (a library's, in secure mode, as
// the loader does), the folder dropped otherwise.
enum class OriginUse { Expand, Drop, Leading };

bool namesOrigin(const std::string& folder)
{
    return folder.find("$ORIGIN") != std::string::npos || folder.find("${ORIGIN}") != std::string::npos;
}

bool originLeads(const std::string& folder)
{
    for (const std::string token : {"$ORIGIN", "${ORIGIN}"}) {
        if (folder.rfind(token, 0) == 0 && (folder.size() == token.size() || folder[token.size()] == '/')) {
            return !namesOrigin(folder.substr(token.size()));
        }
    }
    return false;
}

std::vector<std::string> splitFolders(const std::string& list, const std::string& origin,
                                      OriginUse use = OriginUse::Expand)
{
    std::vector<std::string> folders;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find_first_of(":;", start);
        if (end == std::string::npos) end = list.size();
        std::string folder = list.substr(start, end - start);
        start = end + 1;
        if (use != OriginUse::Expand && namesOrigin(folder) && (use == OriginUse::Drop || !originLeads(folder))) {
            continue;
        }
        for (const char* token : {"$ORIGIN", "${ORIGIN}"}) {
            for (std::size_t at = folder.find(token); at != std::string::npos; at = folder.find(token)) {
                folder.replace(at, std::strlen(token), origin);
            }
        }
        if (!folder.empty()) folders.push_back(folder);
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
                                       unsigned char elfClass, LibraryBudget& budget)
{
    for (const std::string& folder : folders) {
        if (!budget.goOn()) return std::nullopt;
        const std::string candidate = (fs::path(folder) / name).string();
        struct stat info{};
        if (::stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        const LibraryFile file(candidate, budget);
        if (file.isOpen() && elfClassOf(file) == elfClass) return candidate;
    }
    return std::nullopt;
}

// One file of the walk and how deep it is needed (the program: 0).
struct LibraryObject {
    std::string path;
    ElfDynamicNames names;
    std::size_t depth = 0;
};

// The walk over the needed libraries, breadth first as the loader goes.
class LibraryWalk {
public:
    // `secure`: the loader's secure mode (LoaderSecureMode.h).
    LibraryWalk(const std::string& image, unsigned char elfClass, bool secure, LibraryBudget& budget)
        : image_(image), elfClass_(elfClass), secure_(secure), budget_(budget),
          programNames_(readNamesWithin(image, budget)), programOrigin_(fs::path(image).parent_path().string())
    {
        const char* given = secure ? nullptr : std::getenv("LD_LIBRARY_PATH");
        environmentFolders_ = splitFolders(given != nullptr ? given : "", ".");
        systemFolders_ = systemLibraryFolders();
    }

    std::vector<std::string> run()
    {
        std::deque<LibraryObject> pending{{image_, programNames_, 0}};
        while (!pending.empty() && budget_.goOn()) {
            const LibraryObject object = std::move(pending.front());
            pending.pop_front();
            follow(object, pending);
        }
        return std::move(libraries_);
    }

private:
    // The folders the libraries `object` names are looked for in, in the loader's order.
    std::vector<std::string> foldersOf(const LibraryObject& object) const
    {
        const std::string origin = fs::path(object.path).parent_path().string();
        const OriginUse programUse = secure_ ? OriginUse::Drop : OriginUse::Expand;
        const OriginUse use = object.path == image_ ? programUse : secure_ ? OriginUse::Leading : OriginUse::Expand;
        std::vector<std::string> folders;
        if (object.names.runpath.empty()) {
            folders = splitFolders(object.names.rpath, origin, use);
            // The executable's DT_RPATH serves every library it brings in that has no DT_RUNPATH.
            if (object.path != image_ && programNames_.runpath.empty()) {
                for (std::string& folder : splitFolders(programNames_.rpath, programOrigin_, programUse)) {
                    folders.push_back(folder);
                }
            }
        }
        folders.insert(folders.end(), environmentFolders_.begin(), environmentFolders_.end());
        for (std::string& folder : splitFolders(object.names.runpath, origin, use)) folders.push_back(folder);
        folders.insert(folders.end(), systemFolders_.begin(), systemFolders_.end());
        return folders;
    }

    void follow(const LibraryObject& object, std::deque<LibraryObject>& pending)
    {
        const std::vector<std::string> folders = foldersOf(object);
        const ProgramLibraryLimits& limits = budget_.limits;
        if (folders.size() > limits.folders) {
            return budget_.exceed("the libraries of " + object.path + " are looked for in more than " +
                                  std::to_string(limits.folders) + " folders");
        }
        for (const std::string& name : object.names.needed) {
            if (!budget_.goOn()) return;
            if (!seen_.insert(name).second) continue;
            if (libraries_.size() == limits.libraries) {
                return budget_.exceed("it links more than " + std::to_string(limits.libraries) + " libraries");
            }
            const std::optional<std::string> found = name.find('/') != std::string::npos
                                                         ? std::optional<std::string>(name)
                                                         : findLibrary(name, folders, elfClass_, budget_);
            libraries_.push_back(found.value_or(name));
            if (!found) continue;
            if (object.depth == limits.depth) {
                return budget_.exceed("its libraries need one another more than " + std::to_string(limits.depth) +
                                      " deep");
            }
            pending.push_back({*found, readNamesWithin(*found, budget_), object.depth + 1});
        }
    }

    const std::string& image_;
    unsigned char elfClass_;
    bool secure_;
    LibraryBudget& budget_;
    ElfDynamicNames programNames_;
    std::string programOrigin_;
    std::vector<std::string> environmentFolders_;
    std::vector<std::string> systemFolders_;
    std::vector<std::string> libraries_;
    std::set<std::string> seen_;
};

}  // namespace

ElfDynamicNames readElfDynamicNames(const std::string& path, const ProgramLibraryLimits& limits)
{
    LibraryBudget budget(limits);
    return readNamesWithin(path, budget);
}

ProgramLibraries readProgramLibraries(const std::string& path, const ProgramLibraryLimits& limits)
{
    const std::string image = programElfImage(path);
    if (image.empty()) return {};
    LibraryBudget budget(limits);
    unsigned char elfClass = 0;
    {
        const LibraryFile program(image, budget);
        elfClass = program.isOpen() ? elfClassOf(program) : 0;
    }
    if (elfClass == 0) return {};
    const LoaderMode mode = loaderModeOf(image);
    ProgramLibraries read;
    read.libraries = LibraryWalk(image, elfClass, mode != LoaderMode::Normal, budget).run();
    read.limit = budget.limit();
    // Which of the files the loader would take cannot be told: their names
    // alone say what the program links, and no file of them is to be loaded.
    if (mode == LoaderMode::Unknown) {
        for (std::string& library : read.libraries) library = fs::path(library).filename().string();
    }
    return read;
}

std::vector<std::string> programLibrariesFromFiles(const std::string& path)
{
    return readProgramLibraries(path).libraries;
}

}  // namespace vantrel
