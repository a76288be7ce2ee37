// Reading one text from a FIFO that another program serves (the stand-in of a
// named pipe): without ever blocking for good, since the serving program may
// be missing, late, or connected and silent.
#pragma once

#include "platform/Secret.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace platform {

// Opens `path` for reading without blocking and reads byte by byte until a NUL
// byte, the end of the data, `limit` bytes, or `wait` without a byte (counted
// from the open, so a writer that connects and sends nothing costs at most
// that). Whatever was read by then is the text; empty when the path does not
// exist, is not a FIFO (a regular file, or a symbolic link to anything) or
// nothing came. What follows a cut text stays unread.
Secret readFifoText(const std::string& path, std::size_t limit, std::chrono::milliseconds wait);

}  // namespace platform
