// Whether the kernel will start a file as a program, judged from the file
// as execve judges it: a regular file we may execute, holding an ELF
// executable for this machine (whose loader is there) or a "#!" line naming
// an interpreter that passes the same test, to the kernel's depth. A start
// that would fail is found before anything else is changed, with a reason a
// user can act on ("its interpreter /x does not exist") where execve gives
// only an error number that seems to name the program itself.
#pragma once

#include <string>

namespace vantrel {

// What execve would make of a file.
struct ProgramFinding {
    // 0 when it would start the program; else the error number execve would
    // give (ENOENT, EACCES, ENOEXEC, ELOOP...).
    int error = 0;
    // Why not, as the end of a sentence about the file ("it is a folder",
    // "its interpreter /x does not exist"); empty when it would start.
    std::string reason;
};

// Reads the file's first bytes (and an ELF file's program headers); does not
// block on anything but the file system. A file we may execute but not read
// is judged by its mode alone: only its start can tell.
ProgramFinding examineProgram(const std::string& path);

// The file a start of `name` runs, as a PATH search takes it: a name with a
// slash is that path; a bare name is looked for in each non-empty PATH entry,
// passing over what the search passes over (nothing there, a folder, a file
// we may not execute, a script whose interpreter is missing) and stopping at
// the first file it would run or that stops the search (one that is no
// program for this machine).
// The ELF file the kernel loads for a start of `path`: the file itself, or
// the interpreter that ends its "#!" chain; empty when the chain ends in no
// readable ELF file (or is longer than the kernel follows).
std::string programElfImage(const std::string& path);

struct ProgramLookup {
    // Empty when nothing of that name was found.
    std::string path;
    // The refusal of the file found (of the first one passed over when no
    // file would run); empty when it would run.
    std::string reason;
};
ProgramLookup lookUpProgram(const std::string& name);

}  // namespace vantrel
