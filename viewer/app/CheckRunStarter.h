// A check run (LumikonCommandLine.h, -check) lives for the start that asked
// it and no longer: a run left behind by a start that was killed would hold
// its display connection open for nobody until its own wait ran out.
#pragma once

namespace lumikon {

// Arms the kernel to end this process (SIGKILL) when the thread that started
// it ends, and ends it at once when that starter has already gone: its end of
// the pipe on standard output, the only one, is then closed. Call it first
// thing in a check run, before any display is reached for.
void endWithStarter();

}  // namespace lumikon
