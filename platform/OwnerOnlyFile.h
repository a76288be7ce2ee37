// Opening the files that receive a session's traffic (the SOAP dump of -o, the
// log records of VANTREL_DEBUG_OUTPUT): they hold hosts, users and whole
// replies, so a file created here is readable by its owner only.
#pragma once

#include <cstdio>

namespace platform {

// As std::fopen(path, "a"), or "a+" when `readable`, except that a file it
// creates gets mode 0600 (less what the umask takes away). An existing file
// keeps its mode. nullptr on failure, with errno set; the caller closes it.
std::FILE* openOwnerOnlyForAppend(const char* path, bool readable = false);

}  // namespace platform
