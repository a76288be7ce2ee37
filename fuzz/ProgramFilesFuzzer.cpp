// Any bytes as the files of a program that the system gives no trial start
// of, as the terminal program's check reads them where only the files can
// tell. The first byte chooses the form (0: the program is an ELF file; 1: a
// "#!" script whose interpreter is that ELF file; 2: a "#!" script whose line
// is the ELF part's bytes), the next two where the input splits into the ELF
// part and the library "libfuzz.so" beside it (found through LD_LIBRARY_PATH,
// set to their folder). The program is examined as execve would judge it and
// its libraries are read within their bounds (a second at most).
#include "redirection/ProgramFormat.h"
#include "redirection/ProgramLibraries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

fs::path folder;

void removeFolder() { fs::remove_all(folder); }

void writeFile(const fs::path& path, std::string_view bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file) std::abort();
    fs::permissions(path, fs::perms(0755));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char made[] = "/dev/shm/fuzz-program-XXXXXX";
    if (::mkdtemp(made) == nullptr) std::abort();
    folder = made;
    ::setenv("LD_LIBRARY_PATH", made, 1);
    std::atexit(removeFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) return 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::size_t split = std::min<std::size_t>((data[1] << 8) | data[2], bytes.size());
    const fs::path elf = folder / "program";
    writeFile(elf, bytes.substr(0, split));
    writeFile(folder / "libfuzz.so", bytes.substr(split));
    fs::path program = elf;
    if (data[0] % 3 != 0) {
        program = folder / "script";
        writeFile(program, "#!" + (data[0] % 3 == 1 ? elf.string() + " -x\n" : std::string(bytes.substr(0, split))));
    }
    (void)vantrel::examineProgram(program);
    (void)vantrel::programElfImage(program);
    vantrel::ProgramLibraryLimits limits;
    limits.time = std::chrono::seconds(1);
    const vantrel::ProgramLibraries read = vantrel::readProgramLibraries(program, limits);
    if (read.libraries.size() > limits.libraries) std::abort();
    return 0;
}
