// Whether a program's loader runs in secure mode when we start it: a set-id
// program that changes who runs it, or one whose file capabilities raise a
// user's, has the kernel set AT_SECURE, and its loader then takes no library
// from LD_LIBRARY_PATH, LD_PRELOAD or a program's $ORIGIN, and drops the
// variables that would steer it (glibc's unsecure list). Where no trial start
// shows what such a program maps, the library search follows these rules
// (ProgramLibraries.h), and the display probe, which loads the program's
// library, is given the program's environment as its loader leaves it
// (DisplayLibraryProbe.h).
#pragma once

#include <string>
#include <vector>

namespace vantrel {

enum class LoaderMode {
    // The loader follows every path and variable.
    Normal,
    // Secure mode (AT_SECURE).
    Secure,
    // The file's modes, capabilities or mount could not be read: either may be.
    Unknown,
};

// The mode of the loader of the ELF file `image` (a program's, or for a script
// its interpreter's) started by this process, by the kernel's rule: its
// set-user-ID bit where its owner is not our real user, its set-group-ID bit
// (with group execute) where its group is not our real group, file
// capabilities for a user other than root; none of them on a nosuid mount or
// for a process that may gain no privileges; and secure too where we run with
// an effective user or group other than our real one. Reads the file's status
// and attributes only.
LoaderMode loaderModeOf(const std::string& image);

// Whether a program started by this process runs with an effective user or
// group other than its real one.
enum class IdChange {
    None,
    // Its set-id bits apply, or this process's own ids already differ.
    Changes,
    // The file's modes or mount could not be read.
    Unknown,
};

// The id change of the ELF file `image` started by this process, by the
// kernel's rule for its set-id bits as loaderModeOf reads them (file
// capabilities change no id). Reads the file's status only.
IdChange idChangeOf(const std::string& image);

// The variables a secure-mode loader removes from its program's environment.
const std::vector<std::string>& loaderUnsecureVariables();

}  // namespace vantrel
