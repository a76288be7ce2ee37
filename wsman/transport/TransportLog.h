// The transport's process-wide log level and its diagnostic lines on standard error.
#pragma once

#include <chrono>
#include <string_view>

namespace pelk {

// Sets the level read by every Connection: above 0 the "[TRANSPORT]" and "[HTTP]"
// lines go to standard error; above 1 requests and replies are also dumped to
// standard output. Set once from the program's verbose level when a client is made.
void setTransportLogLevel(int level);
int transportLogLevel();

// Writes one diagnostic line (a line end is added) to standard error.
void transportLog(std::string_view line);

// Whole milliseconds since START, for the timings in those lines.
inline long long millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace pelk
