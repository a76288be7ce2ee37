// Keeping secrets out of core dumps. A password reaches more memory than
// the Secret that holds it (the command line, the terminal's buffer, the
// HTTP and SSH libraries' own copies, memory freed since), so no page of it
// can be named and kept out of a dump. Instead, our programs make no core
// dump at all: each marks itself first in main, before it reads anything
// a secret could come in by. The kernel
// writes none of a process that is not dumpable (prctl PR_SET_DUMPABLE 0),
// which also keeps other processes of the same user from attaching to it
// and from reading its memory and environment under /proc.
#pragma once

namespace platform {

// Marks the process as not dumpable (one system call when it is already).
// Called first in each program's main; the later calls of the secret's
// holders keep the rule for code run from elsewhere (tests). Its children are dumpable again once they exec another program.
void withholdCoreDumps() noexcept;

}  // namespace platform
