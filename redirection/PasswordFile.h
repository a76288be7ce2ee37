// A one-time password handed to the terminal program as a file (PuTTY's
// -pwfile) instead of on its command line, where every local user could read
// it. The file lies in a folder of its own, both readable by the owner only,
// and is overwritten and removed when the object goes; a signal that ends the
// process before that removes both (platform/EndingCleanup.h).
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
    // Writes the secret; path() is empty when the file could not be made.
    explicit PasswordFile(const platform::Secret& password);
    ~PasswordFile();
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    bool makeFolder();
    bool writeFile(const platform::Secret& password);
    void remove();

    std::filesystem::path path_;
    std::string folderName_;
    platform::net::OwnedSocket parent_;
    platform::net::OwnedSocket folder_;
    platform::net::OwnedSocket file_;
    platform::EndingCleanup folderCleanup_;
    platform::EndingCleanup fileCleanup_;
};

}  // namespace vantrel
