// Overwriting a secret that came on the command line. The argument vector is
// what /proc/PID/cmdline shows every local user for the whole run, so a
// program overwrites such a word in place once it has read it. Its length
// stays visible, as with the database clients that do the same, and so does
// the word itself from the process's start until the call.
#pragma once

namespace platform {

// Replaces every character of `word` (an element of main's argv) with 'x'.
void hideArgumentText(char* word);

}  // namespace platform
