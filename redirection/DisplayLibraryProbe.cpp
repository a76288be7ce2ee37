#include "redirection/DisplayLibraryProbe.h"

#include "core/InstallationPaths.h"
#include "platform/EndingCleanup.h"
#include "platform/Interruption.h"
#include "platform/net/OwnedSocket.h"
#include "redirection/ChildProcess.h"
#include "redirection/DisplayConnection.h"
#include "redirection/LoaderSecureMode.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr const char* kProbeName = "vantrel-display-probe";
// The probe's exit codes (displayprobe/DisplayProbe.cpp).
constexpr int kProbeOpens = 0;
constexpr int kProbeRefused = 1;
constexpr int kProbeCannotAsk = 2;
// What is kept of the library's words.
constexpr std::size_t kWordsKept = 4096;
constexpr std::size_t kWordsShown = 400;
// How often the probe's end (or a signal) is looked for where the system
// gives no descriptor to wait on for it.
constexpr auto kProbePoll = std::chrono::milliseconds(20);

struct OpenerRow {
    const char* prefix;
    DisplayOpenerKind kind;
};
// By precedence: the toolkit opens the display its X or Wayland library then serves.
constexpr std::array<OpenerRow, 7> kOpeners{{
    {"libgtk-3.so", DisplayOpenerKind::Gtk3},
    {"libgtk-4.so", DisplayOpenerKind::Gtk4},
    {"libgtk-x11-2.0.so", DisplayOpenerKind::Gtk2},
    {"libQt6Gui.so", DisplayOpenerKind::Qt6},
    {"libQt5Gui.so", DisplayOpenerKind::Qt5},
    {"libX11.so", DisplayOpenerKind::Xlib},
    {"libwayland-client.so", DisplayOpenerKind::Wayland},
}};

const char* probeKindWord(DisplayOpenerKind kind)
{
    switch (kind) {
    case DisplayOpenerKind::Gtk2: return "gtk2";
    case DisplayOpenerKind::Gtk3: return "gtk3";
    case DisplayOpenerKind::Gtk4: return "gtk4";
    case DisplayOpenerKind::Qt5: return "qt5";
    case DisplayOpenerKind::Qt6: return "qt6";
    case DisplayOpenerKind::Xlib: return "xlib";
    case DisplayOpenerKind::Wayland: return "wayland";
    case DisplayOpenerKind::None: break;
    }
    return "";
}

std::string_view baseName(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The variables the library reads to find its display, as set here: the
// toolkit's backend choice (GDK_BACKEND, QT_QPA_PLATFORM) and both displays
// for a toolkit, the one display otherwise, and the X authority file where X
// is asked; what to set where no display is named (and, for Qt, no platform).
std::string displayVariablesText(DisplayOpenerKind kind)
{
    const bool x = kind != DisplayOpenerKind::Wayland;
    const bool wayland = kind != DisplayOpenerKind::Xlib;
    const bool qt = kind == DisplayOpenerKind::Qt5 || kind == DisplayOpenerKind::Qt6;
    const char* backend = qt ? "QT_QPA_PLATFORM" : "GDK_BACKEND";
    std::string text;
    bool displayNamed = false;
    for (const char* name : {backend, "WAYLAND_DISPLAY", "DISPLAY", "XAUTHORITY"}) {
        const std::string_view variable(name);
        if (variable == backend && !(x && wayland)) continue;
        if (variable == "WAYLAND_DISPLAY" && !wayland) continue;
        if ((variable == "DISPLAY" || variable == "XAUTHORITY") && !x) continue;
        const char* value = std::getenv(name);
        if (value == nullptr) continue;
        displayNamed = displayNamed || ((variable == "DISPLAY" || variable == "WAYLAND_DISPLAY") && *value != '\0') ||
                       (qt && variable == backend && *value != '\0');
        text += (text.empty() ? "" : ", ") + std::string(name) + " " +
                (*value == '\0' ? std::string("empty") : displayPrintableLine(value));
    }
    if (!displayNamed) {
        const char* names = x && wayland ? "DISPLAY or WAYLAND_DISPLAY" : x ? "DISPLAY" : "WAYLAND_DISPLAY";
        text += (text.empty() ? "" : "; ") + std::string("set ") + names + " to a running display server";
    }
    return text;
}

// One line of the library's words without GLib's preamble: the
// "(program:pid): " before a message and the time after its level.
std::string cleanLine(std::string_view line)
{
    if (!line.empty() && line.front() == '(') {
        const std::size_t end = line.find("): ");
        if (end != std::string_view::npos) line.remove_prefix(end + 3);
    }
    std::string text(line);
    const std::size_t level = text.find("**: ");
    if (level != std::string::npos) {
        std::size_t at = level + 4;
        while (at < text.size() && (std::isdigit(static_cast<unsigned char>(text[at])) != 0 || text[at] == ':' ||
                                    text[at] == '.')) {
            ++at;
        }
        if (at > level + 4 && text.compare(at, 1, " ") == 0 && text[at - 1] == ':') text.erase(level + 4, at + 1 - (level + 4));
    }
    return displayPrintableLine(text);
}

// The library's words on one line: each line of its output, "; " between.
// Words past the limit are cut, but for the last line, the probe's own
// finding where it has one, which a toolkit's chatter must not push out.
std::string wordsOf(const std::string& output)
{
    std::string words;
    std::string last;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) end = output.size();
        const std::string line = cleanLine(std::string_view(output).substr(start, end - start));
        if (!line.empty()) words += (words.empty() ? "" : "; ") + line;
        if (!line.empty()) last = line;
        start = end + 1;
    }
    if (words.size() <= kWordsShown) return words;
    words = words.substr(0, kWordsShown) + "...";
    if (last.size() <= kWordsShown) words += "; " + last;
    return words;
}

// The probe process, killed and reaped unless it ended by itself; its
// launch's entry (`ending`) is released before its reap.
class ProbeProcess {
public:
    // Debian's C library declares pidfd_open without C linkage for C++.
    ProbeProcess(pid_t pid, platform::EndingCleanup& ending)
        : pid_(pid), handle_(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))), ending_(ending)
    {
    }
    ~ProbeProcess()
    {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        int status = 0;
        while (platform::reapRegisteredProgram(pid_, status, 0, ending_) < 0 && errno == EINTR) {
        }
    }
    ProbeProcess(const ProbeProcess&) = delete;
    ProbeProcess& operator=(const ProbeProcess&) = delete;

    // Whether it has ended; its wait status then in `status`.
    bool ended(int& status)
    {
        pid_t done = 0;
        do {
            done = platform::reapRegisteredProgram(pid_, status, WNOHANG, ending_);
        } while (done < 0 && errno == EINTR);
        if (done == 0) return false;
        pid_ = 0;
        return true;
    }

    // Readable once it has ended; -1 where the system has none.
    int handle() const { return handle_.get(); }

private:
    pid_t pid_;
    platform::net::OwnedSocket handle_;
    platform::EndingCleanup& ending_;
};

// Sleeps until the probe's output (`output`, -1 once closed) has something
// for us (a mark, words, its end), the probe has ended, `deadline` has
// passed or, on an interruptible thread, a signal has come (true).
bool interruptedWaitingFor(const ProbeProcess& process, int output, DisplayClock::time_point deadline)
{
    const bool interruptible = platform::interruptibleHere();
    const int wake = interruptible ? platform::interruptWakeDescriptor() : -1;
    if (interruptible && platform::interruptSignal() != 0) return true;
    auto left = std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - DisplayClock::now()),
                         std::chrono::milliseconds(0));
    // What the system cannot wake us for is looked at every kProbePoll.
    if (process.handle() < 0 || (interruptible && wake < 0)) left = std::min(left, kProbePoll);
    std::array<pollfd, 3> waits{{{output, POLLIN, 0}, {process.handle(), POLLIN, 0}, {wake, POLLIN, 0}}};
    ::poll(waits.data(), waits.size(), static_cast<int>(left.count()));
    return interruptible && platform::interruptSignal() != 0;
}

// The probe's mark for "answers came to the library" (displayprobe/SocketAnswers.h).
constexpr char kAnswerMark = '\x01';

// What the probe has written so far: the library's words and the answers it had.
struct ProbeOutput {
    std::string words;
    // When the last answer came to the library; none yet: unset.
    std::optional<DisplayClock::time_point> lastAnswer;

    // Reads what the probe has written, without blocking; false at its end.
    bool drain(int fd)
    {
        std::array<char, 1024> buffer{};
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got > 0) take(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
            if (got > 0) continue;
            if (got < 0 && errno == EINTR) continue;
            return got < 0 && errno == EAGAIN;
        }
    }

private:
    void take(std::string_view bytes)
    {
        for (const char byte : bytes) {
            if (byte == kAnswerMark) {
                lastAnswer = DisplayClock::now();
                continue;
            }
            words += byte;
        }
        if (words.size() > kWordsKept) words.erase(0, words.size() - kWordsKept);
    }
};

// Whole seconds, a part rounded up: a wait said is never shorter than the one made.
long secondsOf(std::chrono::milliseconds span)
{
    return static_cast<long>(std::chrono::ceil<std::chrono::seconds>(span).count());
}

// Why a library that has not opened its display is given up: no answer at
// all within its first `wait`, silent for `wait` after an answer, or still
// answering at the bound.
std::string lateText(const std::string& library, DisplayOpenerKind kind, std::chrono::milliseconds wait,
                     bool bound, bool answered)
{
    const std::string variables = " (" + displayVariablesText(kind) + ")";
    const std::string opened = "its display library " + library + " did not open a display";
    if (bound) return opened + " within " + std::to_string(secondsOf(kDisplayOpeningBound)) + " seconds" + variables;
    if (!answered) return opened + " within " + std::to_string(secondsOf(wait)) + " seconds" + variables;
    return opened + ": no answer came to it for " + std::to_string(secondsOf(wait)) + " seconds" + variables;
}

bool isQt(DisplayOpenerKind kind) { return kind == DisplayOpenerKind::Qt5 || kind == DisplayOpenerKind::Qt6; }

// Why the probe's Qt would not answer as the program's: what decides it is
// the program's own (whether it allows a set-id run; what its folder holds).
std::string qtNotAskedWhy(const DisplayOpener& opener)
{
    if (opener.idChange == IdChange::Changes) {
        return "the program runs set-user-ID or set-group-ID, which Qt allows only where the program itself says so";
    }
    if (opener.idChange == IdChange::Unknown) return "whether the program runs set-user-ID or set-group-ID is untold";
    if (opener.programFolder.empty()) return {};
    struct stat info{};
    const std::string settings = opener.programFolder + "/qt.conf";
    if (::stat(settings.c_str(), &info) == 0) return "the program's own " + settings + " is read by its Qt alone";
    const std::string plugins = opener.programFolder + "/platforms";
    if (::stat(plugins.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        return "the program's own platform plugins in " + plugins + " are seen by its Qt alone";
    }
    return {};
}

DisplayProbeAnswer cannotAsk(std::string reason) { return {DisplayProbeAnswer::Kind::CannotAsk, std::move(reason)}; }

// Said once when a display still answers past the first deadline, as a long
// wait for a job is: the start goes on waiting, and says how long it may.
void noticeWaiting(const std::string& library, DisplayOpenerKind kind, std::chrono::milliseconds left)
{
    std::cerr << "Waiting for the display library " << library << " to open its display ("
              << displayVariablesText(kind) << "): at most " << secondsOf(left) << " seconds more" << std::endl;
}

// The verdict of a probe that ended with wait status `status`, its words in `output`.
DisplayProbeAnswer answerOfEnd(int status, const std::string& output, const DisplayOpener& opener,
                               const std::string& probe)
{
    const std::string library(baseName(opener.library));
    const std::string words = wordsOf(output);
    if (WIFSIGNALED(status)) {
        return {DisplayProbeAnswer::Kind::Refused, "its display library " + library + " ended by signal " +
                                                       std::to_string(WTERMSIG(status)) + " opening a display (" +
                                                       displayVariablesText(opener.kind) + ")"};
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : kProbeCannotAsk;
    if (code == kProbeOpens) return {DisplayProbeAnswer::Kind::Opens, {}};
    if (code != kProbeRefused) return cannotAsk(words.empty() ? probe + " ended with " + std::to_string(code) : words);
    return {DisplayProbeAnswer::Kind::Refused, "its display library " + library + " opens none (" +
                                                   displayVariablesText(opener.kind) + ")" +
                                                   (words.empty() ? "" : ": " + words)};
}

}  // namespace

DisplayOpener displayOpenerOf(const std::vector<std::string>& files)
{
    DisplayOpener found;
    std::size_t rank = kOpeners.size();
    for (const std::string& file : files) {
        // A bare name is one the reading did not find: there is no file to load.
        if (file.find('/') == std::string::npos) continue;
        const std::string_view name = baseName(file);
        for (std::size_t row = 0; row < rank; ++row) {
            if (name.rfind(kOpeners[row].prefix, 0) != 0) continue;
            found = {kOpeners[row].kind, file};
            rank = row;
            break;
        }
    }
    return found;
}

std::string displayProbePath() { return (getExecutableFolder() / kProbeName).string(); }

DisplayProbeAnswer askDisplayLibrary(const DisplayOpener& opener, const std::string& probe,
                                     std::chrono::milliseconds wait)
{
    if (opener.kind == DisplayOpenerKind::None) return cannotAsk("no display library to ask");
    if (isQt(opener.kind)) {
        if (std::string why = qtNotAskedWhy(opener); !why.empty()) return cannotAsk(std::move(why));
    }
    if (::access(probe.c_str(), X_OK) != 0) return cannotAsk("no " + probe + " to ask it with");
    // A socket, not a pipe: the probe sends its marks on it without blocking
    // and without a description of its own (displayprobe/SocketAnswers.h).
    std::array<int, 2> ends{};
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
        return cannotAsk("no socket for its answer");
    }
    platform::net::OwnedSocket reading(ends[0]);
    platform::net::OwnedSocket writing(ends[1]);
    ::fcntl(reading.get(), F_SETFL, O_NONBLOCK);
    ChildProcess child{{probe, probeKindWord(opener.kind), opener.library}};
    child.outputDescriptor = writing.get();
    if (opener.secureLoader) child.environmentAdditions = loaderUnsecureVariables();
    if (launchProcess(child) == -1) return cannotAsk(probe + " could not be started: " + launchFailureText(child));
    ProbeProcess process(child.processId, child.ending);
    writing.reset();
    const std::string library(baseName(opener.library));
    const DisplayClock::time_point started = DisplayClock::now();
    const DisplayClock::time_point bound = started + kDisplayOpeningBound;
    ProbeOutput output;
    bool open = true;
    bool noticed = false;
    int status = 0;
    while (!process.ended(status)) {
        const DisplayClock::time_point now = DisplayClock::now();
        // Silence is measured from the last answer, or from the start where none came.
        const DisplayClock::time_point silentUntil = output.lastAnswer.value_or(started) + wait;
        if (now >= bound || now >= silentUntil) {
            return {DisplayProbeAnswer::Kind::Refused,
                    lateText(library, opener.kind, wait, now >= bound, output.lastAnswer.has_value())};
        }
        if (!noticed && output.lastAnswer.value_or(started) >= started + wait) {
            noticed = true;
            noticeWaiting(library, opener.kind, std::chrono::duration_cast<std::chrono::milliseconds>(bound - now));
        }
        // Only the probe's end is waited for once its output has closed.
        if (interruptedWaitingFor(process, open ? reading.get() : -1, std::min(bound, silentUntil))) {
            platform::throwIfInterrupted();
        }
        if (open) open = output.drain(reading.get());
    }
    // A Ctrl+C reaches the probe too (the terminal's process group) and may
    // end it before this wait wakes: that end is the interruption's.
    platform::throwIfInterrupted();
    if (open) output.drain(reading.get());
    return answerOfEnd(status, output.words, opener, probe);
}

}  // namespace vantrel
