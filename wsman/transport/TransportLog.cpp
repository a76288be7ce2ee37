#include "wsman/transport/TransportLog.h"

#include <atomic>
#include <cstdio>
#include <string>

namespace pelk {
namespace {
std::atomic<int> logLevel{0};
}

void setTransportLogLevel(int level) { logLevel.store(level, std::memory_order_relaxed); }

int transportLogLevel() { return logLevel.load(std::memory_order_relaxed); }

void transportLog(std::string_view line)
{
    // One write per line so lines of concurrent batch workers do not interleave.
    std::string text(line);
    text += '\n';
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace pelk
