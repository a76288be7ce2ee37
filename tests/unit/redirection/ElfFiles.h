// Small ELF files for the tests of the program readers: a 64-bit shared
// object for this machine whose one loadable segment is the whole file,
// with a dynamic section of the entries given and a string table.
#pragma once

#include <elf.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace vantrel::elffiles {

// A dynamic entry whose value is an offset into `strings` (DT_NEEDED,
// DT_RUNPATH, DT_RPATH); DT_STRTAB, DT_STRSZ and DT_NULL are added.
using Entry = std::pair<std::int64_t, std::uint64_t>;

inline std::string elf(const std::vector<Entry>& entries, const std::string& strings)
{
    const std::size_t headers = sizeof(Elf64_Ehdr) + 2 * sizeof(Elf64_Phdr);
    const std::size_t dynamicSize = (entries.size() + 3) * sizeof(Elf64_Dyn);
    const std::size_t stringsAt = headers + dynamicSize;
    std::string file(stringsAt, '\0');
    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
#if defined(__x86_64__)
    header.e_machine = EM_X86_64;
#elif defined(__aarch64__)
    header.e_machine = EM_AARCH64;
#endif
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof(Elf64_Ehdr);
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 2;
    const std::size_t total = stringsAt + strings.size();
    Elf64_Phdr load{};
    load.p_type = PT_LOAD;
    load.p_filesz = load.p_memsz = total;
    Elf64_Phdr dynamic{};
    dynamic.p_type = PT_DYNAMIC;
    dynamic.p_offset = dynamic.p_vaddr = headers;
    dynamic.p_filesz = dynamic.p_memsz = dynamicSize;
    std::vector<Elf64_Dyn> table;
    for (const Entry& entry : entries) table.push_back({entry.first, {entry.second}});
    table.push_back({DT_STRTAB, {stringsAt}});
    table.push_back({DT_STRSZ, {strings.size()}});
    table.push_back({DT_NULL, {0}});
    std::memcpy(file.data(), &header, sizeof header);
    std::memcpy(file.data() + sizeof header, &load, sizeof load);
    std::memcpy(file.data() + sizeof header + sizeof load, &dynamic, sizeof dynamic);
    std::memcpy(file.data() + headers, table.data(), dynamicSize);
    return file + strings;
}

// A file needing each of `names` in turn, looking for them in `runpath`.
inline std::string needing(const std::vector<std::string>& names, const std::string& runpath = "")
{
    std::string strings(1, '\0');
    std::vector<Entry> entries;
    for (const std::string& name : names) {
        entries.emplace_back(DT_NEEDED, strings.size());
        strings += name + '\0';
    }
    if (!runpath.empty()) {
        entries.emplace_back(DT_RUNPATH, strings.size());
        strings += runpath + '\0';
    }
    return elf(entries, strings);
}

// `bytes` as an executable file at `path`.
inline std::filesystem::path write(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    std::filesystem::permissions(path, std::filesystem::perms(0755));
    return path;
}

// A program in `folder` needing a chain of `depth` libraries beside it, each
// needing the next, the last one needing `last`; the program's path.
inline std::filesystem::path writeChain(const std::filesystem::path& folder, int depth, const std::string& last)
{
    const auto name = [](int number) {
        char text[32];
        std::snprintf(text, sizeof text, "lib%04d.so", number);
        return std::string(text);
    };
    for (int n = 1; n <= depth; ++n) write(folder / name(n), needing({n == depth ? last : name(n + 1)}, "$ORIGIN"));
    return write(folder / "program", needing({name(1)}, "$ORIGIN"));
}

}  // namespace vantrel::elffiles
