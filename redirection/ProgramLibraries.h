// The shared libraries a program links, read from its files where the system
// gives no trial start (platform/ProgramStartProbe.h, whose stopped program
// shows what its loader mapped): the DT_NEEDED entries of the ELF file a start
// runs, and of each library they name in turn, found where the loader looks.
// A reading, not the loader itself: a library the loader would take from
// elsewhere (a preload, a path of the loader's cache that no configuration
// file lists) may be missed.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

// The libraries that a start of `path` has its loader bring in, each once in
// the order met: a path where the library was found, else the name the entry
// gives. The ELF file is the program's or, for a "#!" script, its
// interpreter's (ProgramFormat.h). Empty for a static program or a file that
// is no readable ELF. Reads files only (the program's, the libraries', the
// loader's configuration); never blocks on anything else.
std::vector<std::string> programLibrariesFromFiles(const std::string& path);

// The DT_NEEDED names of one ELF file and its own search paths (DT_RPATH,
// DT_RUNPATH), as written in it ($ORIGIN unexpanded); for the tests and the
// walk above.
struct ElfDynamicNames {
    std::vector<std::string> needed;
    std::string rpath;
    std::string runpath;
};
ElfDynamicNames readElfDynamicNames(const std::string& path);

}  // namespace vantrel
