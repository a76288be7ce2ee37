// A one-time password handed to the terminal program as a file (PuTTY's
// -pwfile) instead of on its command line, where every local user could read
// it. The file lies in a folder of its own, both readable by the owner only,
// and is overwritten and removed when the object goes; a signal that ends the
// process before that removes both (platform/EndingCleanup.h).
#pragma once

#include "platform/EndingCleanup.h"
#include "platform/Secret.h"

#include <filesystem>

namespace vantrel {

class PasswordFile {
public:
    // Writes the secret; path() is empty when the file could not be made.
    explicit PasswordFile(const platform::Secret& password);
    ~PasswordFile();
    PasswordFile(const PasswordFile&) = delete;
    PasswordFile& operator=(const PasswordFile&) = delete;

    const std::filesystem::path& path() const { return file_; }

private:
    void remove();

    std::filesystem::path folder_;
    std::filesystem::path file_;
    platform::EndingCleanup folderCleanup_;
    platform::EndingCleanup fileCleanup_;
};

}  // namespace vantrel
