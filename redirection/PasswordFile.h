// A one-time password handed to the terminal program as a file (PuTTY's
// -pwfile) instead of on its command line, where every local user could read
// it. The file lies in a folder of its own, both readable by the owner only,
// and is overwritten and removed when the object goes; a signal that ends the
// process before that removes both (platform/EndingCleanup.h).
//
// The file is made before the password is known, at the start of what will
// hand it over, and a probe block is written to it: a TMPDIR that cannot hold
// it (missing, not a folder, read-only, full) shows then, before anything
// has been changed for a session that could never begin. The password is
// written over the probe once it arrives.
//
// The folder is made in TMPDIR (else /tmp), which may be another user's
// folder: that user may rename ours there and put a folder of theirs, with
// links in it, under its name. So nothing is ever found again by its path:
// the file is overwritten through the descriptor it was created with and
// unlinked through its folder's, and the folder is removed through TMPDIR's
// descriptor only while its name is still ours. The path is only for the
// terminal program, which reads it once at its start.
#pragma once

#include "platform/EndingCleanup.h"
#include "platform/Secret.h"
#include "platform/net/OwnedSocket.h"

#include <filesystem>
#include <string>

namespace vantrel {

class PasswordFile {
public:
    // Makes the folder and the file and writes the probe; path() is empty
    // and refusal() says why when they could not be made.
    PasswordFile();
    ~PasswordFile();
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;

    // Writes `password` over the probe, the file then holding it alone.
    // False when the file was not made or cannot take it (the file is then
    // removed, path() empty, refusal() saying why).
    bool write(const platform::Secret& password);

    const std::filesystem::path& path() const { return path_; }
    // Why the file is not there: the folder it was to be made in ("TMPDIR
    // /x" or "/tmp (TMPDIR is not set)"), the step that failed and the
    // system's error. Empty while it is there.
    const std::string& refusal() const { return refusal_; }

private:
    bool makeFolder();
    bool makeFile();
    // Notes why (`error`: the system's, 0 for none) and gives false.
    bool refuse(const char* step, int error);
    void remove();

    std::filesystem::path path_;
    std::string root_;
    std::string refusal_;
    std::string folderName_;
    platform::net::OwnedSocket parent_;
    platform::net::OwnedSocket folder_;
    platform::net::OwnedSocket file_;
    platform::EndingCleanup folderCleanup_;
    platform::EndingCleanup fileCleanup_;
};

}  // namespace vantrel
