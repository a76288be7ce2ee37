// Writing the files that receive what a session carries: the SOAP dump of -o
// and the log records of VANTREL_DEBUG_OUTPUT (hosts, users, whole replies),
// and the JSON results of -jo and of a batch (a one-time password, say). A
// file written here is one we made, readable by its owner only: a name that
// is a symbolic link never leads us anywhere, and a node another user put in
// a folder others may add to (one its group or everyone may write to: a
// shared sticky folder such as /tmp, a team folder), of any kind, is never
// written to, as its owner could read or pass on what we wrote.
//
// What a name may be (OutputName.h looks at it):
// - nothing yet, or a regular file: ours to create, replace or extend; a
//   file is extended, or rewritten where it is, only when it is our own
//   with a single link;
// - a regular file of ours with a single link that a stream of ours already
//   writes to (standard output sent there by the shell, a log or dump named
//   there): written through that stream, neither removed, replaced nor
//   narrowed (SharedStreams.h);
// - a FIFO, a socket or a character device (a terminal, /dev/null): written
//   to as it is, its mode kept, when it is the user's own or stands in a
//   folder that takes no other user's nodes; another user's in a folder
//   others may add to is refused (EPERM) and not even opened. Opening never
//   waits (a FIFO without a reader is refused, ENXIO);
// - one of the process's own descriptors (/dev/stdout, /dev/stderr,
//   /dev/fd/N, /proc/self/fd/N): whatever is behind it is written through
//   the descriptor as it is, neither truncated nor narrowed, at its offset or
//   at its end when the shell opened it to append;
// - a symbolic link, to anything: never followed. A whole text replaces the
//   link by a file of its own; a file to extend is refused (ELOOP);
// - a folder (EISDIR), a block device or anything else (ENODEV): refused.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

namespace platform {

// As std::fopen(path, "a") under the rules above: a regular file it creates
// gets mode 0600 (less what the umask takes away), an existing one of ours
// loses every permission of its group and of others first. nullptr on
// failure, with errno set (EPERM: another user's node, or its mode could not
// be narrowed; EMLINK: a file with more than one link); the caller closes it.
std::FILE* openOwnerOnlyForAppend(const char* path);

// Makes the name ready for records that start with this run: a regular file
// there is removed (a new one is made at the first record), and whatever
// else the name is stays as it is. 0, or the errno of the removal or of the
// refusal of the name (ELOOP, EISDIR, ENODEV, EPERM). True in `shared` when
// the name is one to write to as it is (a FIFO, a terminal, a device, one of
// our own descriptors), to be opened as it is.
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
// EMLINK). A FIFO, a terminal or one of our own descriptors is written to as
// it is, never truncated. 0, or the errno of the failure (part of the text
// may have reached a FIFO then).
int writeOwnerOnlyFile(const char* path, std::string_view text);

// True when `path` is a name a text can only be added to, never rewritten:
// one of our own descriptors, a FIFO, socket or character device at the
// name, or a regular file a stream of ours already writes to. A writer of
// several documents writes to such a name once.
bool takesTextOnce(const char* path);

// The stream of ours (standard output or error, a record file) that already
// writes to the regular file at `path`, ours with a single link, the name's
// link not followed (the shell's `> FILE`, a log named FILE): nullptr when
// none does. What is written to the name goes through that stream, so that
// neither writer cuts or removes the other's text.
std::FILE* streamAlreadyWritingTo(const char* path);

}  // namespace platform
