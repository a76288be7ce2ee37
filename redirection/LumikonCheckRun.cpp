#include "redirection/LumikonCheckRun.h"

#include "platform/EndingCleanup.h"
#include "platform/Interruption.h"
#include "platform/net/OwnedSocket.h"
#include "redirection/ChildProcess.h"
#include "redirection/ProgramFormat.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel {

namespace {

using Clock = std::chrono::steady_clock;
using platform::net::OwnedSocket;

// The most of the check run's output kept for its reason; the rest is read
// and dropped, so that the run never waits on a full pipe.
constexpr std::size_t kOutputLimit = 4096;
constexpr int kChunksPerRead = 16;
// The viewer's own answers (viewer/app/ViewerExitCodes.h), each with its
// reason on a line of its own.
constexpr int kFirstViewerCode = 1;
constexpr int kLastViewerCode = 6;
constexpr std::string_view kViewerPrefix = "Lumikon: ";
// Where the system has no process descriptor, how often the end is asked
// for once the output has ended.
constexpr auto kEndPoll = std::chrono::milliseconds(20);

// One line of printable text: what the check run says may come from a
// display server, which must not reach the terminal as control codes.
std::string printable(std::string_view text)
{
    std::string line(text);
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ' || line.back() == '\r')) line.pop_back();
    for (char& c : line) {
        if (c == '\n') {
            c = ' ';
        } else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            c = '?';
        }
    }
    return line;
}

// The viewer's reason: its last "Lumikon: " line (a usage text may follow it).
std::string viewerReason(const std::string& output)
{
    std::string reason;
    std::size_t start = 0;
    while (start < output.size()) {
        const std::size_t end = std::min(output.find('\n', start), output.size());
        const std::string_view line(output.data() + start, end - start);
        if (line.starts_with(kViewerPrefix)) reason = printable(line.substr(kViewerPrefix.size()));
        start = end + 1;
    }
    return reason;
}

std::string endText(int status)
{
    if (WIFEXITED(status)) return "exit code " + std::to_string(WEXITSTATUS(status));
    return std::string("signal ") + ::strsignal(WTERMSIG(status));
}

// The file's own reading names the part at fault where it sees one ("its
// interpreter /x does not exist"); the system's word otherwise.
LumikonCheckVerdict notStarted(const std::string& program, const std::string& systemWord)
{
    std::string finding = examineProgram(program).reason;
    if (finding.empty()) finding = "the system does not start it: " + systemWord;
    return {LumikonCheckVerdict::Kind::NotStarted, 0, std::move(finding)};
}

LumikonCheckVerdict judge(const std::string& program, int status, const std::string& output)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {LumikonCheckVerdict::Kind::Ready, 0, {}};
    if (WIFEXITED(status) && WEXITSTATUS(status) >= kFirstViewerCode && WEXITSTATUS(status) <= kLastViewerCode) {
        if (std::string reason = viewerReason(output); !reason.empty()) {
            return {LumikonCheckVerdict::Kind::Refused, WEXITSTATUS(status), std::move(reason)};
        }
    }
    const std::string said = printable(output);
    return notStarted(program,
                      "it ended before it answered (" + endText(status) + ")" + (said.empty() ? "" : ": " + said));
}

// The check run's process: ended (SIGKILL) and reaped when it goes, unless
// its end was had. Until it has ended, a signal that ends us at once ends it
// too (its launch's registration, platform/EndingCleanup.h, released before
// its reap).
class CheckProcess {
public:
    // Debian's C library declares pidfd_open without C linkage for C++.
    CheckProcess(pid_t pid, platform::EndingCleanup ending)
        : pid_(pid), handle_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))), ending_(std::move(ending))
    {
    }
    CheckProcess(const CheckProcess&) = delete;
    CheckProcess& operator=(const CheckProcess&) = delete;
    ~CheckProcess()
    {
        if (!ended_) end();
    }
    // Its end, when it has ended.
    std::optional<int> ended()
    {
        int status = 0;
        if (platform::reapRegisteredProgram(pid_, status, WNOHANG, ending_) != pid_) return std::nullopt;
        ended_ = true;
        return status;
    }
    void end()
    {
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (platform::reapRegisteredProgram(pid_, status, 0, ending_) < 0 && errno == EINTR) {
        }
        ended_ = true;
        ending_.release();
    }
    // Readable once it has ended; -1 where the system has none.
    int handle() const { return handle_.get(); }

private:
    pid_t pid_;
    OwnedSocket handle_;
    platform::EndingCleanup ending_;
    bool ended_ = false;
};

// What the check run wrote, up to the limit (the rest is dropped), and
// whether it said it opens its display (that line is not kept).
struct CheckOutput {
    std::string text;
    bool displayOpening = false;

    // Reads what the pipe holds, a bounded amount at a time (a run that
    // writes without end must not keep the wait from its deadline); false at
    // its end.
    bool read(int fd)
    {
        std::array<char, 4096> buffer{};
        for (int chunk = 0; chunk < kChunksPerRead; ++chunk) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got == 0) return false;
            if (got < 0) return errno == EAGAIN || errno == EINTR;
            const std::size_t room = kOutputLimit - std::min(kOutputLimit, text.size());
            text.append(buffer.data(), std::min(room, static_cast<std::size_t>(got)));
            noteDisplayLine();
        }
        return true;
    }

private:
    void noteDisplayLine()
    {
        if (displayOpening) return;
        const std::string line = std::string(kLumikonCheckDisplayLine) + "\n";
        const std::size_t at = text.find(line);
        if (at == std::string::npos) return;
        text.erase(at, line.size());
        displayOpening = true;
    }
};

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for the process's end within `limits` (the load limit counted from
// `started`), reading its output meanwhile: its status, or nothing when a
// limit came first. An interruption ends it and throws.
std::optional<int> awaitEnd(CheckProcess& process, int fd, CheckOutput& output, const LumikonCheckLimits& limits,
                            Clock::time_point started)
{
    Clock::time_point deadline = started + limits.load;
    bool outputOpen = true;
    for (;;) {
        const bool interruptible = platform::interruptibleHere();
        if (const std::optional<int> status = process.ended()) {
            // The user's Ctrl+C reaches the check run too (it is in the
            // terminal's process group) and ends it: that end is the
            // interruption's, not a verdict on the viewer. Our signal is
            // pending before the run's end can be seen, so it is known here.
            platform::throwIfInterrupted();
            output.read(fd);
            return status;
        }
        if (interruptible && platform::interruptSignal() != 0) {
            process.end();
            platform::throwIfInterrupted();
        }
        const int left = millisecondsLeft(deadline);
        if (left == 0) return std::nullopt;
        std::array<pollfd, 3> waits{{{outputOpen ? fd : -1, POLLIN, 0},
                                     {process.handle(), POLLIN, 0},
                                     {interruptible ? platform::interruptWakeDescriptor() : -1, POLLIN, 0}}};
        // Without a process descriptor only the output's end tells; past it the end is asked for.
        const bool blind = process.handle() < 0 && !outputOpen;
        const int wait = blind ? std::min(left, static_cast<int>(kEndPoll.count())) : left;
        if (::poll(waits.data(), waits.size(), wait) < 0 && errno != EINTR) return std::nullopt;
        if (outputOpen && waits[0].revents != 0) {
            const bool opening = output.displayOpening;
            outputOpen = output.read(fd);
            // Seen late when the start did other work meanwhile: counted from now.
            if (!opening && output.displayOpening) deadline = Clock::now() + limits.display;
        }
    }
}

std::string secondsText(std::chrono::milliseconds limit)
{
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(limit).count();
    return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

std::vector<std::string> checkRunArguments(const std::string& program, const std::vector<std::string>& words)
{
    std::vector<std::string> arguments{program, kLumikonCheckOption};
    arguments.insert(arguments.end(), words.begin(), words.end());
    return arguments;
}

LumikonCheckVerdict noAnswer(const CheckOutput& output, const LumikonCheckLimits& limits)
{
    const std::string said = printable(output.text);
    const std::string missed =
        output.displayOpening ? "it did not answer within " + secondsText(limits.display) + " of opening its display"
                              : "it did not get as far as its display within " + secondsText(limits.load);
    return {LumikonCheckVerdict::Kind::NoAnswer, 0, missed + (said.empty() ? "" : ": " + said)};
}

}  // namespace

struct LumikonCheckRun::Running {
    Running(OwnedSocket output, pid_t pid, platform::EndingCleanup ending)
        : output(std::move(output)), process(pid, std::move(ending))
    {
    }
    OwnedSocket output;
    CheckProcess process;
    Clock::time_point started = Clock::now();
};

LumikonCheckRun::LumikonCheckRun(std::string program, std::vector<std::string> words, const LumikonCheckLimits& limits)
    : program_(std::move(program)), words_(std::move(words)), limits_(limits)
{
    std::array<int, 2> ends{-1, -1};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        unstarted_ = {LumikonCheckVerdict::Kind::NotStarted, 0,
                      std::string("its check run could not be prepared (") + std::strerror(errno) + ")"};
        return;
    }
    OwnedSocket readEnd(ends[0]);
    const OwnedSocket writeEnd(ends[1]);
    // Ours only: the program writes as it would to a terminal.
    ::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK);
    ChildProcess child{checkRunArguments(program_, words_)};
    child.outputDescriptor = writeEnd.get();
    if (launchProcess(child) == -1) {
        unstarted_ = notStarted(program_, std::strerror(child.launchError));
        return;
    }
    running_ = std::make_unique<Running>(std::move(readEnd), child.processId, std::move(child.ending));
}

LumikonCheckRun::~LumikonCheckRun() = default;

LumikonCheckVerdict LumikonCheckRun::verdict()
{
    if (unstarted_) return *unstarted_;
    CheckOutput output;
    const std::optional<int> status =
        awaitEnd(running_->process, running_->output.get(), output, limits_, running_->started);
    if (status) return judge(program_, *status, output.text);
    running_->process.end();
    return noAnswer(output, limits_);
}

LumikonCheckVerdict runLumikonCheck(const std::string& program, const std::vector<std::string>& words,
                                    const LumikonCheckLimits& limits)
{
    return LumikonCheckRun(program, words, limits).verdict();
}

}  // namespace vantrel
