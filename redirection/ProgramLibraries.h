// The shared libraries a program links, read from its files where the system
// gives no trial start (platform/ProgramStartProbe.h, whose stopped program
// shows what its loader mapped): the DT_NEEDED entries of the ELF file a start
// runs, and of each library they name in turn, found where the loader looks.
// A reading, not the loader itself: a library the loader would take from
// elsewhere (a preload, a path of the loader's cache that no configuration
// file lists) may be missed. The reading is bounded in every way a file can
// make it grow, each bound far past what a real program meets; a file that
// reaches one leaves the libraries untold, never a reading without end.
#pragma once

#include <chrono>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantrel {

// The bounds of one reading. A real window program (PuTTY with GTK 3, a Qt 6
// program) links some 70 libraries, names at most 40 per file, 6 deep, and
// the reading takes under 1 MiB of its files.
struct ProgramLibraryLimits {
    // DT_NEEDED entries of one file.
    std::size_t namesPerObject = 1024;
    // One library name, its NUL not counted.
    std::size_t nameBytes = PATH_MAX;
    // One DT_RPATH or DT_RUNPATH list of folders.
    std::size_t pathListBytes = 65536;
    // The folders one file's libraries are looked for in.
    std::size_t folders = 1024;
    // Libraries needed by libraries needed by ... the program.
    std::size_t depth = 64;
    // Libraries named in all.
    std::size_t libraries = 2048;
    // Bytes read of all the files together.
    std::uint64_t bytes = std::uint64_t{64} << 20;
    std::chrono::milliseconds time = std::chrono::seconds(9);
};

struct ProgramLibraries {
    // Each library once in the order met: a path where it was found, else
    // the name the entry gives.
    std::vector<std::string> libraries;
    // Empty when the reading went to its end. Else the bound it met, as the
    // end of a sentence ("a library name in /x is longer than 4096 bytes"):
    // the program's libraries cannot be told, and `libraries` holds those
    // read before it.
    std::string limit;
};

// The libraries that a start of `path` has its loader bring in. The ELF file
// is the program's or, for a "#!" script, its interpreter's (ProgramFormat.h).
// Looked for as its loader looks, in secure mode too (LoaderSecureMode.h: no
// LD_LIBRARY_PATH, none of the program's $ORIGIN folders, a library's only
// where it begins the folder); where that mode cannot be told, the
// libraries are given by their names alone, so that no file is taken for one
// the loader might not map.
// None for a static program or a file that is no readable ELF. Reads files
// only (the program's, the libraries', the loader's configuration), within
// `limits` (their time too); on an interruptible thread
// (platform/Interruption.h) a signal that has arrived throws
// platform::EInterrupted.
ProgramLibraries readProgramLibraries(const std::string& path, const ProgramLibraryLimits& limits = {});

// readProgramLibraries(path).libraries.
std::vector<std::string> programLibrariesFromFiles(const std::string& path);

// The DT_NEEDED names of one ELF file and its own search paths (DT_RPATH,
// DT_RUNPATH), as written in it ($ORIGIN unexpanded), read within the
// limits as above (`limit` as there); for the tests and the walk above.
struct ElfDynamicNames {
    std::vector<std::string> needed;
    std::string rpath;
    std::string runpath;
    std::string limit;
};
ElfDynamicNames readElfDynamicNames(const std::string& path, const ProgramLibraryLimits& limits = {});

}  // namespace vantrel
