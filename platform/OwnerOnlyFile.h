// Writing the files that receive what a session carries: the SOAP dump of -o
// and the log records of VANTREL_DEBUG_OUTPUT (hosts, users, whole replies),
// and the JSON results of -jo and of a batch (a one-time password, say). A
// file made here is readable by its owner only, and a name that is a
// symbolic link never leads us into a file someone else chose: another
// user who can write to the folder could otherwise have us overwrite or
// extend any file of ours.
//
// What a name may be:
// - nothing yet, or a regular file: ours to create, replace or extend;
// - a pipe, a terminal or another device, named directly or through a link
//   (/dev/stdout): shared on purpose, used as it is, its mode kept;
// - a link to a regular file, or to nothing: never followed. A whole text
//   replaces the link by a file of its own; a file to extend is refused
//   (ELOOP). The names of the process's own descriptors (/dev/stdout,
//   /dev/stderr, /dev/fd/N, /proc/self/fd/N) are followed to any file, as
//   the caller's shell opened it for us.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

namespace platform {

// As std::fopen(path, "a"), or "a+" when `readable`, under the rules above: a
// regular file it creates gets mode 0600 (less what the umask takes away),
// an existing one loses every permission of its group and of others (when
// its mode is ours to change). nullptr on failure, with errno set; the
// caller closes it.
std::FILE* openOwnerOnlyForAppend(const char* path, bool readable = false);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// Makes `text` the whole content of `path`, under the rules above. It is
// written to a new file in the same folder, mode 0600 (less the umask) or
// the owner's bits of the regular file it replaces, and renamed over the
// name, so a reader never sees half of it and a link in its place is
// replaced, not followed; where the folder takes no new file, an existing
// regular file is rewritten in place, opened without following a link. A
// pipe or a terminal is written to as it is. 0, or the errno of the failure
// (part of the text may have reached a pipe then).
int writeOwnerOnlyFile(const char* path, std::string_view text);

}  // namespace platform
