// Opening the files that receive what a session carries: the SOAP dump of -o
// and the log records of VANTREL_DEBUG_OUTPUT (hosts, users, whole replies),
// and the JSON results of -jo and of a batch (a one-time password, say). A
// file created here is readable by its owner only.
#pragma once

#include <cstdio>
#include <memory>

namespace platform {

// As std::fopen(path, "a"), or "a+" when `readable`, except that a file it
// creates gets mode 0600 (less what the umask takes away). An existing file
// keeps its mode. nullptr on failure, with errno set; the caller closes it.
std::FILE* openOwnerOnlyForAppend(const char* path, bool readable = false);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// As std::fopen(path, "wb"), except that a file it creates gets mode 0600
// (less what the umask takes away), and an existing regular file loses every
// permission of its group and of others; a file whose mode is not ours to
// change keeps it. Empty on failure, with errno set.
OwnedFile openOwnerOnlyForWrite(const char* path);

}  // namespace platform
