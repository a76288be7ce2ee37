// The six session log streams and the console sink they start with.
#include "wsman/ClientLogStreams.h"

#include <iostream>
#include <utility>

namespace pelk {

std::atomic<LogSink> usbrLogSink{defaultLogSink};
std::atomic<LogSink> kvmLogSink{defaultLogSink};
std::atomic<LogSink> jobWaitLogSink{jobWaitNoticeSink};

namespace {

// The stream whose step line stands open on this thread, or null.
thread_local std::ostream* openStepLine = nullptr;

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

void jobWaitNoticeSink(unsigned char level, const char* text)
{
    if (std::ostream* open = std::exchange(openStepLine, nullptr); open != nullptr) {
        *open << '\n' << std::flush;
    }
    defaultLogSink(level, text);
}

OpenStepLine::OpenStepLine(std::ostream& stream) : previous_(std::exchange(openStepLine, &stream)) {}

OpenStepLine::~OpenStepLine() { openStepLine = previous_; }

std::ostream& usbrInfoStream() { return sessionStream<kLogLevelInfo, usbrLogSink>(); }
std::ostream& usbrErrorStream() { return sessionStream<kLogLevelError, usbrLogSink>(); }
std::ostream& usbrProgressStream() { return sessionStream<kLogLevelProgress, usbrLogSink>(); }
std::ostream& kvmInfoStream() { return sessionStream<kLogLevelInfo, kvmLogSink>(); }
std::ostream& kvmErrorStream() { return sessionStream<kLogLevelError, kvmLogSink>(); }
std::ostream& kvmProgressStream() { return sessionStream<kLogLevelProgress, kvmLogSink>(); }

}  // namespace pelk
