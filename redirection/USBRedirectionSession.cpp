// The USB redirection session's serving half.
#include "redirection/USBRedirectionSession.h"

#include "redirection/TunnelFailureText.h"
#include "redirection/UsbProgressDisplay.h"
#include "redirection/UsbServingTexts.h"

#include "platform/Interruption.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <string>

#include <poll.h>
#include <unistd.h>

namespace vantrel {

namespace {

constexpr std::uint8_t kOpcodeRead10 = 0x28;

std::string usbrTimeString()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // The reentrant form fills a local struct, since the main thread and the connection thread
    // both stamp times.
    if (localtime_r(&now, &local) == nullptr) {
        return "unknown time";
    }
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

// min(read, total) x 100 against total x percent.
bool readReached(std::uint64_t read, std::uint64_t total, std::uint64_t percent)
{
    // Integer arithmetic keeps the boundary exact: with a total of 1000 and 95 percent, 950 bytes
    // give 95000 >= 95000 and pass, while 949 do not. An unknown total (0) never counts as
    // reached.
    return total != 0 && std::min(read, total) * 100 >= total * percent;
}

}  // namespace

USBRedirectionSession::USBRedirectionSession(const SSHConf& conf, std::unique_ptr<platform::scsi::IScsiDevice> device,
                                             USBRedirectionSessionOptions options, SSHBackendFactory factory)
    : conf_(conf), options_(options), factory_(factory), device_(std::move(device))
{
    // The size is read once, so the progress arithmetic does not need the device after
    // closeDevice(). A null device gives 0, which the progress code treats as size unknown.
    totalBytes_ = device_ ? device_->sizeBytes() : 0;
}

USBRedirectionSession::~USBRedirectionSession()
{
    cancelWatchdog();
    closeConnection();
}

std::ostream& USBRedirectionSession::text() const
{
    return options_.textToStandardError ? std::cerr : std::cout;
}

int USBRedirectionSession::run()
{
    done_ = false;
    sessionStop_ = false;
    stoppedBySession_ = false;
    attemptCount_ = 0;
    result_ = 0;
    opened_ = false;
    lastOutcome_ = TunnelOutcome{};
    refusal_.clear();
    text() << "USB Redirection SAP is enabled. Starting session..." << std::endl;
    if (options_.biosMode && !options_.verbose && totalBytes_ != 0) {
        std::cerr << "OS installation started at [" << usbrTimeString() << "]. Please do not terminate.\n";
    }
    if (options_.promptEnabled) {
        text() << "Do you want to terminate[Y/N]:" << std::endl;
    }
    // The connection thread runs `io_` and serves the requests, the prompt thread reads the
    // answers, and this thread only watches the flags and the interruption.
    std::thread connection([this] { connectionLoop(); });
    std::thread prompt([this] { promptLoop(); });
    while (!done_ && !sessionStop_) {
        if (platform::sleepUnlessInterrupted(std::chrono::milliseconds(100))) {
            // Ends like the answer y; the caller undoes the rest.
            done_ = true;
            userStop();
            break;
        }
    }
    // The flag is set before the wake because woken waiters test it; closing the tunnel then lets
    // the connection thread leave its attempt, so that both joins can finish.
    done_ = true;
    wakeWaiters();
    closeConnection();
    connection.join();
    prompt.join();
    closeProgressLine();
    // A session that never opened has failed, also when the user ended it.
    return opened_ ? result_.load() : -1;
}

std::string USBRedirectionSession::openFailure() const
{
    return "no USB redirection session was opened: " +
           tunnelFailureText(lastOutcome_, conf_.host + ":" + std::to_string(conf_.port));
}

// Each pass makes one tunnel, runs `io_` until that attempt has no work left or is stopped, then
// decides from the outcome and the flags whether to end or to pause and try again. `done_` and
// `sessionStop_` are tested at several points because other threads set them at any moment.
void USBRedirectionSession::connectionLoop()
{
    for (;;) {
        if (sessionStop_) {
            done_ = true;
            break;
        }
        if (attemptCount_ > 0) {
            stoppedBySession_ = false;
        }
        std::shared_ptr<CSSHConnection> tunnel;
        {
            // Publishing the tunnel under the lock lets other threads close it, while the local
            // copy keeps it alive until its refusal and outcome have been read below.
            std::lock_guard<std::mutex> guard(connMutex_);
            connection_ = CSSHConnection::create(io_, &conf_, factory_);
            tunnel = connection_;
        }
        // A stop that came before the tunnel was published found nothing to close, so the flags
        // are tested again here and the new tunnel is closed at once.
        if (done_ || sessionStop_) {
            tunnel->close();
        }
        // A new channel starts a new stream: what the last one left unanswered
        // is not answered on this one.
        input_.clear();
        tunnel->async_resolve(this);
        // Armed before the loop runs, so in BIOS mode an attempt that hangs while resolving or
        // connecting is dropped too, not only one that falls silent later.
        armWatchdog();
        io_.run();
        cancelWatchdog();
        {
            std::lock_guard<std::mutex> guard(connMutex_);
            connection_.reset();
        }
        const std::string refusal = tunnel->refusal();
        const TunnelOutcome outcome = tunnel->outcome();
        tunnel.reset();
        if (outcome.stage == TunnelStage::opened) {
            opened_ = true;
        } else if (outcome.stage != TunnelStage::running && !done_ && !sessionStop_) {
            // Only an attempt that ended by itself says why; one the stop cut short does not.
            lastOutcome_ = outcome;
        }
        if (!refusal.empty()) {
            // The next attempt would meet the same key: the user learns why now.
            std::cerr << "\nError: " << refusal << std::endl;
            refusal_ = refusal;
            done_ = true;
            break;
        }
        if (done_) {
            text() << "Detected closure." << std::endl;
            break;
        }
        if (sessionStop_) {
            done_ = true;
            break;
        }
        // A stopped or finished io_context returns from run() at once until it is restarted, so
        // without this the next attempt would do nothing.
        io_.restart();
        // Once a progress line is on screen, the retry messages are held back so that they do not
        // break into it.
        const bool silent = options_.biosMode && progressLineShown_;
        if (!silent) {
            text() << "." << std::flush;
        }
        pauseUnlessEnding(options_.retryPause, true);
        // OnRead sets the count back to 0 when data arrives, so only attempts in a row without
        // data add up. If the fortieth attempt receives data, its own end counts as 1 and the full
        // allowance is nearly restored.
        const std::int32_t attempts = ++attemptCount_;
        if (!silent) {
            text() << "Attempt count: " << attempts << std::endl;
        }
        if (done_ || sessionStop_ || attempts >= options_.maxAttempts) {
            break;
        }
    }
    reportLoopEnd();
}

void USBRedirectionSession::reportLoopEnd()
{
    const bool exhausted = attemptCount_ >= options_.maxAttempts;
    // The order of the cases matters: a refusal fails the session whatever else happened, and in
    // BIOS mode an end from outside is judged by `manageable_` alone, before the bytes read are
    // looked at. Outside BIOS mode `result_` keeps the 0 from run() unless the attempts ran out.
    if (!refusal_.empty()) {
        result_ = -1;
    } else if (options_.biosMode && sessionStop_) {
        result_ = manageable_ ? 0 : -1;
    } else if (options_.biosMode) {
        result_ = -1;
        const std::uint64_t read = bytesRead_.load();
        // The bound is inclusive: of 1000 bytes, 900 read still reports a failed installation,
        // while 901 prints no verdict though the result stays -1.
        if (!exhausted && totalBytes_ != 0 && std::min(read, totalBytes_) * 100 <= totalBytes_ * 90) {
            text() << "\nOS installation failed at [" << usbrTimeString() << "]." << std::endl;
        } else if (exhausted && readReached(read, totalBytes_, 95)) {
            text() << "\nOS installation seems to be complete, but system is not manageable at ["
                      << usbrTimeString() << "]." << std::endl;
        } else if (exhausted) {
            text() << "\nOS installation failed at [" << usbrTimeString() << "]." << std::endl;
        }
    } else if (exhausted) {
        text() << "Maximum connection attempts reached. Exiting session." << std::endl;
        result_ = -1;
    }
    text() << "\nExiting session." << std::endl;
    // Setting the flag and waking the waiters lets run() and the prompt thread finish when the
    // connection loop ended on its own.
    done_ = true;
    wakeWaiters();
}

void USBRedirectionSession::promptLoop()
{
    if (!options_.promptEnabled) {
        return;
    }
    std::string line;
    bool atEnd = false;
    while (!done_) {
        // Polls so that the session's end is seen without another line of input.
        pollfd input{options_.inputFd, POLLIN, 0};
        // At the end of input poll() would report the descriptor ready again and again, so from
        // then on the loop waits on the session's end instead of spinning. A timeout or a poll
        // error just leads back to the test of `done_`.
        if (atEnd || ::poll(&input, 1, 100) <= 0) {
            if (atEnd) {
                pauseUnlessEnding(std::chrono::milliseconds(100), false);
            }
            continue;
        }
        char byte = 0;
        // Reading one byte at a time takes nothing beyond the newline of the answer, so later
        // input stays in the descriptor for whoever reads it next.
        const ssize_t got = ::read(options_.inputFd, &byte, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0 && options_.stopAtInputEnd) {
            done_ = true;
            userStop();
            return;
        }
        if (got <= 0) {
            atEnd = true;
            continue;
        }
        if (byte != '\n') {
            // The cast to unsigned char is needed because tolower() is undefined for negative
            // values other than EOF.
            line.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(byte))));
            continue;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The whole line must be "y" in either case; "yes" or an empty line is dropped and reading
        // goes on.
        if (line == "y") {
            text() << "Exiting USB from user choice." << std::endl;
            // Marked first, so the connection loop ends instead of retrying.
            done_ = true;
            userStop();
            return;
        }
        line.clear();
    }
}

void USBRedirectionSession::userStop()
{
    // This sets no flag itself. The callers here set `done_` or `sessionStop_` first, since
    // otherwise the connection loop would take the closed tunnel for a dropped one and retry.
    cancelWatchdog();
    io_.stop();
    closeConnection();
    wakeWaiters();
}

// Waits on the session's end instead of sleeping through it: a stop during
// the pause between attempts ends the session at once.
void USBRedirectionSession::pauseUnlessEnding(std::chrono::milliseconds pause, bool alsoAtSessionStop)
{
    std::unique_lock<std::mutex> lock(wakeMutex_);
    // The predicate is tested before the first wait, so a session that has already ended does not
    // pause at all, and a spurious wake goes back to waiting for the rest of the time.
    wake_.wait_for(lock, pause, [&] { return done_ || (alsoAtSessionStop && sessionStop_); });
}

void USBRedirectionSession::wakeWaiters()
{
    // A waiter holds this mutex from testing the flags until it sleeps, so taking it here means a
    // flag set beforehand is either seen by that test or followed by a notification that reaches
    // the sleeper.
    std::lock_guard<std::mutex> lock(wakeMutex_);
    wake_.notify_all();
}

void USBRedirectionSession::endSession()
{
    sessionStop_ = true;
    userStop();
}

void USBRedirectionSession::stopSession()
{
    if (!options_.biosMode) {
        return;
    }
    cancelWatchdog();
    // Unlike userStop(), this leaves `done_` and `sessionStop_` alone, so the connection loop goes
    // on to its next attempt. The mark stays until takeStoppedBySession() collects it or a later
    // attempt starts.
    stoppedBySession_ = true;
    io_.stop();
    closeConnection();
}

void USBRedirectionSession::closeConnection()
{
    std::lock_guard<std::mutex> guard(connMutex_);
    if (connection_) {
        connection_->close();
    }
}

void USBRedirectionSession::closeDevice()
{
    // The lock makes this wait for a command that is running on the device; serve() then finds the
    // pointer empty under the same lock.
    std::lock_guard<std::mutex> guard(deviceMutex_);
    device_.reset();
    input_.clear();
}

void USBRedirectionSession::OnRead(const std::uint8_t* data, std::size_t size)
{
    // An empty chunk is no sign of data flow, so it neither resets the attempts nor restarts the
    // watchdog.
    if (size != 0) {
        attemptCount_ = 0;
        armWatchdog();
        input_.append(data, size);
    }
    answerRequests();
}

void USBRedirectionSession::OnWriteRoom() { answerRequests(); }

void USBRedirectionSession::OnRepliesFlowing() { armWatchdog(); }

// Answers the whole requests received, in order, while the tunnel takes more
// replies; past its bound the rest wait here (it reads no more meanwhile), so
// what a peer that reads no replies asks for is not all held as replies.
void USBRedirectionSession::answerRequests()
{
    for (;;) {
        const std::shared_ptr<CSSHConnection> tunnel = currentTunnel();
        // The backlog is tested before a request is cut, so a request held back stays whole in
        // `input_` until OnWriteRoom() resumes the loop.
        if (tunnel && tunnel->writeBacklogFull()) {
            return;
        }
        const std::optional<ScsiRequest> request = input_.next();
        if (!request) {
            return;
        }
        // Progress counts the length the request asks for, before the device has run it.
        if (request->cdb[0] == kOpcodeRead10) {
            reportReadProgress(request->dataLength);
        }
        serve(*request, tunnel);
    }
}

std::shared_ptr<CSSHConnection> USBRedirectionSession::currentTunnel()
{
    std::lock_guard<std::mutex> guard(connMutex_);
    return connection_;
}

void USBRedirectionSession::OnRefusal(const std::string&) { cancelWatchdog(); }

void USBRedirectionSession::serve(const ScsiRequest& request, const std::shared_ptr<CSSHConnection>& tunnel)
{
    platform::scsi::ScsiResult result;
    {
        std::lock_guard<std::mutex> guard(deviceMutex_);
        // The device lock covers the whole command, so the device cannot be destroyed under it. It
        // is released before the dump and the write.
        result = device_ ? serveScsiRequest(*device_, request) : platform::scsi::mediumError();
    }
    if (options_.verbose) {
        text() << scsiRequestDump(request) << scsiResultDump(result) << std::flush;
    }
    if (tunnel) {
        tunnel->Write(encodeScsiReply(result));
    }
}

void USBRedirectionSession::reportReadProgress(std::uint32_t length)
{
    if (!options_.biosMode || options_.verbose || length == 0) {
        return;
    }
    // The atomic addition returns the new total, so the line drawn matches this very request.
    const std::uint64_t read = bytesRead_ += length;
    progressLineShown_ = true;
    if (totalBytes_ != 0) {
        const std::uint64_t shown = shownReadBytes(read, totalBytes_);
        std::cerr << transferProgressText(static_cast<double>(shown) / static_cast<double>(totalBytes_), shown)
                  << std::flush;
    } else {
        char text[96];
        std::snprintf(text, sizeof text, "\rData read: %.2f MiB (device size unknown)",
                      static_cast<double>(read) / 1048576.0);
        std::cerr << text << std::flush;
    }
    if (readHook_) {
        readHook_();
    }
}

void USBRedirectionSession::setProgressPercent(double percent)
{
    if (totalBytes_ == 0) {
        return;
    }
    // Values above 100 are cut, and the 98 % ceiling of shownReadBytes() does not apply here, so
    // this is the way the line can reach 100 %. With 1000 bytes in total, 50 percent draws 500
    // bytes.
    const double fraction = std::min(percent, 100.0) / 100.0;
    const auto done = static_cast<std::uint64_t>(std::llround(static_cast<double>(totalBytes_) * fraction));
    progressLineShown_ = true;
    std::cerr << transferProgressText(fraction, done) << std::flush;
}

void USBRedirectionSession::closeProgressLine()
{
    // The exchange lets only one of several callers end the line, so it gets a single newline.
    if (!options_.verbose && progressLineShown_.exchange(false)) {
        std::cerr << "\n" << std::flush;
    }
}

void USBRedirectionSession::armWatchdog()
{
    if (!options_.biosMode) {
        return;
    }
    std::lock_guard<std::mutex> guard(timerMutex_);
    if (!watchdog_) {
        watchdog_ = std::make_unique<boost::asio::steady_timer>(io_);
    }
    // Setting a new expiry cancels the pending wait, whose handler then gets an error and returns.
    // Each call thus moves the deadline a full period on from now instead of adding a second one.
    watchdog_->expires_after(options_.watchdogPeriod);
    // The handler runs only from `io_.run()`, never inside async_wait(), so it does not meet
    // `timerMutex_` held here and stopSession() can take that lock to cancel.
    watchdog_->async_wait([this](const boost::system::error_code& error) {
        if (error) {
            return;
        }
        if (options_.verbose) {
            text() << "No SSH data flow for " << options_.watchdogPeriod.count() / 1000
                      << " seconds; closing session for retry." << std::endl;
        }
        stopSession();
    });
}

void USBRedirectionSession::cancelWatchdog()
{
    std::lock_guard<std::mutex> guard(timerMutex_);
    if (watchdog_) {
        watchdog_->cancel();
    }
}

}  // namespace vantrel
