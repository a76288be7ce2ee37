// Our streams that reach one file. Two streams that each buffer and flush
// into the same file (a dump named /dev/stdout, a log named /dev/fd/2 while
// standard error goes where standard output does) cut each other's lines at
// their buffers' edges. So a writer about to add a stream, or to write a text
// of its own, first asks here for a stream of ours that already reaches the
// file and writes through that one: one buffer, every line whole and in the
// order written.
#pragma once

#include <cstdio>
#include <string_view>

#include <sys/stat.h>

namespace platform {

// The stream of ours that already reaches the file behind `fd` (the same
// device and node): standard output first, then standard error, then the
// streams noted with noteStream(). nullptr when none does.
std::FILE* streamReaching(int fd);

// The same for the file `node` describes (a name looked at, not opened).
std::FILE* streamReaching(const struct stat& node);

// Whether what was written to `path` (its links followed: /dev/stdout, a
// file the shell sends standard output to) has reached the file standard
// output writes to, so that printing it as well would give it twice.
bool standardOutputReaches(const char* path);

// Notes a stream kept open for the rest of the process (a record file), for
// streamReaching() to find.
void noteStream(std::FILE* stream);

// Writes the whole of `text` through `stream` and flushes it: 0, or the
// errno of the failure.
int writeThrough(std::FILE* stream, std::string_view text);

// At the start of a program, before it writes anything: when standard output
// and standard error reach one file (2>&1), standard output flushes at the
// end of every line, as standard error flushes every write, so neither cuts
// a line of the other.
void lineUpStandardStreams();

}  // namespace platform
