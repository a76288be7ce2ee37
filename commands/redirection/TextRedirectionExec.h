// The text-mode flows of text console redirection: activate, disable, start
// (connect to an access point that is already waiting) and starttcr (check
// the terminal program, enable, reboot, wait for the boot, then open the
// terminal with the system's one-time password). They print their own progress and errors and block
// while the terminal program runs.
#pragma once

#include "cim/core/ChangeAccount.h"
#include "cim/services/TextRedirection.h"
#include "commands/BaseExec.h"
#include "commands/redirection/TerminalLaunch.h"
#include "commands/redirection/TextRedirectionSteps.h"
#include "platform/UndoGuard.h"
#include "redirection/PasswordFile.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vantrel {

class CTextRedirectionExec : public CBaseExec {
public:
    explicit CTextRedirectionExec(pelk::TextRedirectionHolder context);

    // The first command word; starttcr works on the access point at `instance`.
    int runCommand(std::int32_t instance);
    int activate();
    int disable(bool report);
    // Switches off what `account` has enabled and no session has switched
    // off since; nothing after a change not known.
    void undoEnable(const pelk::ChangeAccount& account);
    // Reboots the managed system; 0 or -1 after saying why (and, when a power
    // change got no usable answer, that whether the system restarts is not known).
    int rebootTarget();
    int waitForBoot(std::int32_t instance);
    int startTcr(std::int32_t instance);
    int start();
    int connectTextConsole();
    // The terminal program that the access point's protocol needs (PuTTY, or
    // ssl_client on the PATH for TelnetS), checked before anything on the
    // managed system is changed; -1 after saying what is missing.
    // `afterReboot`: starttcr, whose one-time login after the boot goes
    // through PuTTY whatever the protocol. A start that may hand a one-time
    // password over (starttcr, and SSH) also makes its file in TMPDIR now
    // (preparePasswordFile).
    int checkTerminalProgram(bool afterReboot);
    int launchPuttySsh(const std::string& host, const std::string& port);
    int launchPuttyTelnet(const std::string& host, const std::string& port);

private:
    bool verbose() const { return verboseLevel_ != 0; }
    int openTerminalWithoutPassword(const char* leadingLine);
    int launchTelnetS(const std::string& host, const std::string& port);
    // Whether the one-time user name may go onto the terminal program's
    // command line (ManagedSystemValue.h); false after saying why, the
    // credential's secret wiped.
    bool oneTimeUserTaken(OneTimeCredential& credential);
    // Makes the one-time password's file unless it is made; -1 after saying
    // why TMPDIR cannot hold it.
    int preparePasswordFile();
    void reportFailure(const char* message, const std::exception& error) const;
    // `result` of a terminal session that starttcr's `enabled` guards.
    int sessionEnded(platform::UndoGuard& enabled, int result);
    pelk::TextRedirectionHolder context_;
    // The access point's place in the listing, named in what the user is
    // told to run when its state is not known (-1: the first).
    std::int32_t instance_ = -1;
    // The terminal session has taken over the disable: it sends it however it ends.
    bool undoTaken_ = false;
    // The disable after the session failed, and said so: the start itself is
    // not said to have failed.
    bool closingFailed_ = false;
    // The check before the change answers for the launch after it.
    TerminalProgramChecks programs_;
    // Made before the first change; handed to the terminal program's launch.
    std::unique_ptr<PasswordFile> passwordFile_;
};

}  // namespace vantrel
