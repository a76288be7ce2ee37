// Writing the files that receive what a session carries: the SOAP dump of -o
// and the log records of VANTREL_DEBUG_OUTPUT (hosts, users, whole replies),
// and the JSON results of -jo and of a batch (a one-time password, say). A
// file written here is one we made, readable by its owner only: a name that
// is a symbolic link never leads us into a file someone else chose, and a
// file another user put in a shared folder (or a hard link to one) is never
// written to, as its owner could read or pass on what we wrote.
//
// What a name may be:
// - nothing yet, or a regular file: ours to create, replace or extend; a
//   file is extended, or rewritten where it is, only when it is our own
//   with a single link;
// - a pipe, a terminal, a socket or another character device, named
//   directly or through a link (/dev/stdout): shared on purpose, used as it
//   is, its mode kept; opening it never waits (a pipe without a reader is
//   refused, ENXIO);
// - a link to a regular file, or to nothing: never followed. A whole text
//   replaces the link by a file of its own; a file to extend is refused
//   (ELOOP). The names of the process's own descriptors (/dev/stdout,
//   /dev/stderr, /dev/fd/N, /proc/self/fd/N) are followed to any file, as
//   the caller's shell opened it for us;
// - a folder (EISDIR), a block device or anything else (ENODEV): refused.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

namespace platform {

// As std::fopen(path, "a") under the rules above: a regular file it creates
// gets mode 0600 (less what the umask takes away), an existing one of ours
// loses every permission of its group and of others first. nullptr on
// failure, with errno set (EPERM: another user's file, or its mode could not
// be narrowed; EMLINK: a file with more than one link); the caller closes it.
std::FILE* openOwnerOnlyForAppend(const char* path);

// Makes the name ready for records that start with this run: a regular file
// there is removed (a new one is made at the first record), and whatever
// else the name is stays as it is. 0, or the errno of the removal or of the
// refusal of the name (ELOOP, EISDIR, ENODEV). True in `shared` when the
// name leads to a pipe, a terminal or a device, to be opened as it is.
int clearForFreshRecords(const char* path, bool& shared);

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using OwnedFile = std::unique_ptr<std::FILE, FileCloser>;

// Makes `text` the whole content of `path`, under the rules above. It is
// written to a new file in the same folder, mode 0600 (less the umask) or
// the owner's bits of the regular file it replaces, and renamed over the
// name, so a reader never sees half of it and a link in its place is
// replaced, not followed; where the folder takes no new file, an existing
// regular file of ours with a single link is rewritten in place, opened
// without following a link, and any other file is left alone (EPERM,
// EMLINK). A pipe or a terminal is written to as it is. 0, or the errno of
// the failure (part of the text may have reached a pipe then).
int writeOwnerOnlyFile(const char* path, std::string_view text);

}  // namespace platform
