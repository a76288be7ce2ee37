// The six session log streams and the console sink they start with.
#include "wsman/ClientLogStreams.h"

#include <iostream>

namespace pelk {

std::atomic<LogSink> usbrLogSink{defaultLogSink};
std::atomic<LogSink> kvmLogSink{defaultLogSink};
std::atomic<LogSink> jobWaitLogSink{defaultLogSink};

namespace {

// The buffer outlives its stream: locals are destroyed in reverse order.
template <unsigned char Level, std::atomic<LogSink>& Sink>
std::ostream& sessionStream()
{
    static PelkLogStringBuf<LogSink> buffer(Level, &Sink);
    static std::ostream stream(&buffer);
    return stream;
}

}  // namespace

void defaultLogSink(unsigned char level, const char* text)
{
    if (text == nullptr) {
        return;
    }
    std::ostream& console = level == kLogLevelInfo || level == kLogLevelProgress ? std::cout : std::cerr;
    console << text << std::flush;
}

std::ostream& usbrInfoStream() { return sessionStream<kLogLevelInfo, usbrLogSink>(); }
std::ostream& usbrErrorStream() { return sessionStream<kLogLevelError, usbrLogSink>(); }
std::ostream& usbrProgressStream() { return sessionStream<kLogLevelProgress, usbrLogSink>(); }
std::ostream& kvmInfoStream() { return sessionStream<kLogLevelInfo, kvmLogSink>(); }
std::ostream& kvmErrorStream() { return sessionStream<kLogLevelError, kvmLogSink>(); }
std::ostream& kvmProgressStream() { return sessionStream<kLogLevelProgress, kvmLogSink>(); }

}  // namespace pelk
