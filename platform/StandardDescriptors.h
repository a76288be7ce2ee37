// Standard input, output and error held open from the start of a program. A
// caller may start us with one of them closed (`1>&-`); the first file the
// program opened would then take that number, and what it prints as plain
// output would land in that file: a log, a dump, a result. Each program calls
// this first, before anything of its own opens a file, and the numbers that
// were closed lead nowhere (/dev/null) from then on.
#pragma once

namespace platform {

// Opens /dev/null onto each of descriptors 0, 1 and 2 that is closed (read
// only for 0, write only for 1 and 2; inherited by children, as the standard
// descriptors are). Descriptors already open are left as they are. When
// /dev/null cannot be opened the number stays closed: nothing better is
// there to put in its place.
void holdStandardDescriptors();

}  // namespace platform
