// The files a run adds its records to (the -o dump, the VANTREL_DEBUG_OUTPUT
// log): each name is opened once, by the rules of OwnerOnlyFile.h, and kept
// open for the process, so that a pipe's reader sees one writer from the
// first record to the last and no record waits on an open. Writers on any
// thread share the file (stdio locks each call); a file once handed out is
// never closed before the process ends, as a writer may still hold it. A
// name that reaches a file another stream of ours writes to (-o /dev/stdout)
// is handed that stream (SharedStreams.h).
#pragma once

#include <cstdio>
#include <string>

namespace platform {

// The file kept for `path`, opened at the first call (and again when the
// name no longer leads to it: removed or replaced since). nullptr with
// `error` set when the name cannot be opened; the next call tries again.
std::FILE* recordFile(const std::string& path, int& error);

// Starts the records of `path` afresh for this run: a regular file there is
// removed and a new one made at the first record; a pipe, a terminal or a
// device is opened at once (once for the process), so that one that cannot
// be opened is known before the run starts. 0, or the errno of the refusal.
int startRecordsAfresh(const std::string& path);

}  // namespace platform
