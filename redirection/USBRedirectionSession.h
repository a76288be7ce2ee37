// One USB redirection session's serving half: a tunnel per connection
// attempt to the managed system's redirection port, every request that
// arrives on it run on the local device and answered, a dropped tunnel
// replaced after a pause (up to a limit of attempts without data), the
// "Do you want to terminate" prompt, and in BIOS mode the data-flow watchdog
// and the installation progress. What the managed system must do before and
// after (enabling, waiting, disabling) is the command layer's.
#pragma once

#include "platform/scsi/ScsiDevice.h"
#include "redirection/SSHConf.h"
#include "redirection/SSHConnection.h"
#include "redirection/UsbWireRecords.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

namespace vantrel {

struct USBRedirectionSessionOptions {
    bool verbose = false;
    // An installation: watchdog, progress, no prompt.
    bool biosMode = false;
    bool promptEnabled = true;
    int maxAttempts = 60;
    std::chrono::milliseconds retryPause{1000};
    std::chrono::milliseconds watchdogPeriod{10000};
    // Where the prompt's answers come from.
    int inputFd = 0;
    // Whether the end of that input ends the session as the answer y does.
    bool stopAtInputEnd = false;
    // The session's running text (the prompt, the attempts, the outcome) on
    // standard error instead of standard output: a JSON-mode start, whose
    // standard output carries its JSON answer only.
    bool textToStandardError = false;
};

class USBRedirectionSession final : public INetEventSink {
public:
    // Called on the connection thread after each READ(10) was counted (BIOS mode).
    using ReadHook = std::function<void()>;

    USBRedirectionSession(const SSHConf& conf, std::unique_ptr<platform::scsi::IScsiDevice> device,
                          USBRedirectionSessionOptions options, SSHBackendFactory factory = makeSSHBackend);
    ~USBRedirectionSession();
    USBRedirectionSession(const USBRedirectionSession&) = delete;
    USBRedirectionSession& operator=(const USBRedirectionSession&) = delete;

    void setReadHook(ReadHook hook) { readHook_ = std::move(hook); }

    // Serves until the user answers y (or the input ends, when that stops),
    // the session is ended, the attempts run out, the server's host key is
    // refused or the command is interrupted (platform/Interruption.h: then
    // the caller's next check throws); the session's result (-1 after the
    // attempts ran out, a refusal, or when no attempt opened a session,
    // whoever ended it).
    int run();
    // After run: why the server was refused (shown on standard error when it
    // happened), or empty.
    const std::string& refusal() const { return refusal_; }
    // After run: whether any attempt opened the forward channel.
    bool opened() const { return opened_.load(); }
    // After a run in which no attempt opened a session: why, from the last
    // attempt that ended by itself (not printed here).
    std::string openFailure() const;

    // The user's stop: the current tunnel closes and the session ends.
    void userStop();
    // Ends the session from another thread (a registry stop, the end of an installation).
    void endSession();
    // BIOS mode: drops the current tunnel and marks the session as ended by itself.
    void stopSession();
    bool takeStoppedBySession() { return stoppedBySession_.exchange(false); }
    void markManageable(bool value) { manageable_ = value; }

    std::uint64_t totalBytes() const { return totalBytes_; }
    std::uint64_t bytesRead() const { return bytesRead_.load(); }
    // Draws the progress line at `percent` of the total (BIOS mode).
    void setProgressPercent(double percent);
    // Ends the progress line when one is shown.
    void closeProgressLine();

    // Closes the device; later requests are answered with MEDIUM ERROR.
    void closeDevice();

    void OnRead(const std::uint8_t* data, std::size_t size) override;
    // Answers the requests held back while the tunnel's replies were at its bound.
    void OnWriteRoom() override;
    // Replies going out while the tunnel reads nothing are data flowing: the
    // BIOS-mode watchdog starts over.
    void OnRepliesFlowing() override;
    // Ends the watchdog, so the refused attempt ends now.
    void OnRefusal(const std::string& reason) override;

private:
    // Where the running text goes (standard output, or error: see the options).
    std::ostream& text() const;
    void connectionLoop();
    void promptLoop();
    void reportLoopEnd();
    std::shared_ptr<CSSHConnection> currentTunnel();
    void answerRequests();
    void serve(const ScsiRequest& request, const std::shared_ptr<CSSHConnection>& tunnel);
    void reportReadProgress(std::uint32_t length);
    void armWatchdog();
    void cancelWatchdog();
    void closeConnection();
    // Waits `pause` or until the session ends (or, with `alsoAtSessionStop`,
    // is ended from outside), whichever comes first.
    void pauseUnlessEnding(std::chrono::milliseconds pause, bool alsoAtSessionStop);
    void wakeWaiters();

    SSHConf conf_;
    USBRedirectionSessionOptions options_;
    SSHBackendFactory factory_;
    std::mutex deviceMutex_;
    std::unique_ptr<platform::scsi::IScsiDevice> device_;
    std::uint64_t totalBytes_ = 0;
    std::atomic<std::uint64_t> bytesRead_{0};
    std::atomic<bool> progressLineShown_{false};
    ScsiRequestCutter input_;
    ReadHook readHook_;

    boost::asio::io_context io_;
    std::mutex connMutex_;
    std::shared_ptr<CSSHConnection> connection_;
    std::mutex timerMutex_;
    std::unique_ptr<boost::asio::steady_timer> watchdog_;

    std::mutex wakeMutex_;
    std::condition_variable wake_;
    std::atomic<bool> done_{false};
    std::atomic<bool> sessionStop_{false};
    std::atomic<bool> stoppedBySession_{false};
    std::atomic<bool> manageable_{false};
    std::atomic<std::int32_t> attemptCount_{0};
    std::atomic<int> result_{0};
    std::atomic<bool> opened_{false};
    // How far the last attempt that ended by itself got (connection thread;
    // read after it has been joined).
    TunnelOutcome lastOutcome_;
    // Written by the connection thread; read after it has been joined.
    std::string refusal_;
};

}  // namespace vantrel
