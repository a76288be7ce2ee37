// Output streams through which the CIM code of USB-redirection and KVM
// sessions reports progress. Every flushed text goes, with its level, to the
// sink the session has put in place; by default to the console.
#pragma once

#include <atomic>
#include <ostream>
#include <sstream>
#include <string>

namespace pelk {

inline constexpr unsigned char kLogLevelError = 1;
inline constexpr unsigned char kLogLevelInfo = 2;
inline constexpr unsigned char kLogLevelProgress = 3;

using LogSink = void (*)(unsigned char level, const char* text);

// The sink in place until a session installs its own: information and
// progress to standard output, every other level to standard error. The text
// goes out as written (no line end added) and the stream is flushed, so a
// progress dot shows at once.
void defaultLogSink(unsigned char level, const char* text);

// The sink of the USB-redirection streams and of the KVM streams. Sessions
// assign their own before the CIM code runs; each flush reads the current one.
extern std::atomic<LogSink> usbrLogSink;
extern std::atomic<LogSink> kvmLogSink;
// Where a long wait for a job of the system says what it waits for (at the
// error level: standard error by default, beside a JSON answer).
extern std::atomic<LogSink> jobWaitLogSink;

// The first sink of jobWaitLogSink: the notice on standard error, on a line
// of its own (a step's line an OpenStepLine holds open is ended first).
void jobWaitNoticeSink(unsigned char level, const char* text);

// While it lives, a step's progress line stands open on `stream` (no line end
// yet) on this thread: a job wait's notice (jobWaitNoticeSink) first ends
// that line, so that the notice stands on a line of its own.
class OpenStepLine {
public:
    explicit OpenStepLine(std::ostream& stream);
    ~OpenStepLine();
    OpenStepLine(const OpenStepLine&) = delete;
    OpenStepLine& operator=(const OpenStepLine&) = delete;

private:
    std::ostream* previous_;
};

std::ostream& usbrInfoStream();
std::ostream& usbrErrorStream();
std::ostream& usbrProgressStream();
std::ostream& kvmInfoStream();
std::ostream& kvmErrorStream();
std::ostream& kvmProgressStream();

}  // namespace pelk

// String buffer that hands its text to the sink held by a sink variable on
// every flush. Text never flushed is never delivered.
template <class Sink>
class PelkLogStringBuf : public std::basic_stringbuf<char> {
public:
    PelkLogStringBuf(unsigned char level, std::atomic<Sink>* sink) : level_(level), sink_(sink) {}
    ~PelkLogStringBuf() override = default;

protected:
    int sync() override
    {
        std::string text = str();
        if (!text.empty()) {
            Sink sink = sink_->load();
            if (sink != nullptr) {
                sink(level_, text.c_str());
            }
        }
        str(std::string());
        return 0;
    }

private:
    unsigned char level_;
    std::atomic<Sink>* sink_;
};
