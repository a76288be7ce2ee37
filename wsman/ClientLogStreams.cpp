// The six session log streams and the process-log hook behind the default sink.
#include "wsman/ClientLogStreams.h"

#include <mutex>

namespace pelk {

std::atomic<LogSink> usbrLogSink{defaultLogSink};
std::atomic<LogSink> kvmLogSink{defaultLogSink};

namespace {

std::mutex clientLogMutex;

ClientLogFunction& clientLogFunction()
{
    static ClientLogFunction function;
    return function;
}

// The buffer outlives its stream: locals are destroyed in reverse order.
template <unsigned char Level, std::atomic<LogSink>& Sink>
std::ostream& sessionStream()
{
    static PelkLogStringBuf<LogSink> buffer(Level, &Sink);
    static std::ostream stream(&buffer);
    return stream;
}

}  // namespace

void setClientLogSink(ClientLogFunction sink)
{
    std::lock_guard lock(clientLogMutex);
    clientLogFunction() = std::move(sink);
}

void defaultLogSink(unsigned char level, const char* text)
{
    ClientLogFunction function;
    {
        std::lock_guard lock(clientLogMutex);
        function = clientLogFunction();
    }
    if (function && text != nullptr) {
        function(level, text);
    }
}

std::ostream& usbrInfoStream() { return sessionStream<kLogLevelInfo, usbrLogSink>(); }
std::ostream& usbrErrorStream() { return sessionStream<kLogLevelError, usbrLogSink>(); }
std::ostream& usbrProgressStream() { return sessionStream<kLogLevelProgress, usbrLogSink>(); }
std::ostream& kvmInfoStream() { return sessionStream<kLogLevelInfo, kvmLogSink>(); }
std::ostream& kvmErrorStream() { return sessionStream<kLogLevelError, kvmLogSink>(); }
std::ostream& kvmProgressStream() { return sessionStream<kLogLevelProgress, kvmLogSink>(); }

}  // namespace pelk
