// The text-mode text redirection flows.
#include "commands/redirection/TextRedirectionExec.h"
#include "commands/redirection/EnableFailure.h"

#include "commands/FailureReport.h"
#include "commands/redirection/ManagedSystemValue.h"
#include "commands/redirection/TerminalLaunch.h"
#include "commands/redirection/TextRedirectionSteps.h"
#include "core/CommandContext.h"
#include "core/InstallationPaths.h"
#include "cim/core/StartScope.h"
#include "help/Help.h"
#include "platform/Interruption.h"
#include "platform/UndoGuard.h"
#include "redirection/ChildProcess.h"
#include "wsman/ClientLogStreams.h"

#include <iostream>
#include <stdexcept>

namespace vantrel {

namespace {

// Runs the text console flows on one access point: enabling it, disabling it, opening a terminal
// on it, and the long start that enables, reboots, waits and then opens the terminal. runCommand
// picks the flow from the first command word, while interactive callers use the methods directly.
// start and startTcr both ask checkTerminalProgram before they go further. Sessions without a
// password from startTcr, and those of start, go through connectTextConsole, which launches the
// terminal and disables the access point when it closes. Members carry what the steps share: the
// answers about the programs, the password file made ahead of time, and whether the disable has
// been sent and went through.
constexpr std::uint16_t kTextStateEnabled = 2;
constexpr std::uint16_t kTextStateDisabled = 3;
constexpr std::uint16_t kTextStateEnabledButOffline = 6;

pelk::IClient& textConnection() { return CommandContext::current().getConnection(); }

}  // namespace

CTextRedirectionExec::CTextRedirectionExec(pelk::TextRedirectionHolder context) : context_(std::move(context)) {}

// Decides whether the caller's guard still has something to undo, and hands the result through. If
// connectTextConsole returns -1 because no port was found, undoTaken_ is still false, so the guard
// stays armed and disables the access point. If the terminal ran and failed, undoTaken_ is true
// and the guard is dismissed although the result is also -1.
int CTextRedirectionExec::sessionEnded(platform::UndoGuard& enabled, int result)
{
    // A session that closed has disabled the access point already; one that
    // failed has sent its disable itself, which is not sent again.
    if (result == 0 || undoTaken_) {
        enabled.dismiss();
    }
    return result;
}

// The message is printed as it is, so it has to bring its own line end. The reason line follows in
// either case; the exception's own text is added only when verbose.
void CTextRedirectionExec::reportFailure(const char* message, const std::exception& error) const
{
    std::cerr << message;
    printReasonLine(std::cerr, error);
    if (verbose()) {
        std::cerr << "Error: " << error.what() << "\n";
    }
}

int CTextRedirectionExec::runCommand(std::int32_t instance)
{
    // Kept before any flow runs, because the failure texts and the undo of activate name the
    // access point by this number.
    instance_ = instance;
    CommandContext& context = CommandContext::current();
    if (!context.initialized) {
        throw std::runtime_error("CommandContext is not initialized. Call initialize() first.");
    }
    if (context.words.empty()) {
        printTextRedirectionHelp({}, 0);
        return -1;
    }
    const std::string& word = context.words.front();
    if (word == "activate") return activate();
    if (word == "disable") return disable(true);
    if (word == "start") return start();
    if (word == "starttcr") return startTcr(instance);
    std::cerr << "Error: Invalid command '" << word << "'\n";
    return -1;
}

// Goes by the state's text, not its number. "Enabled" is refused with -1, "Enabled but Offline"
// counts as success without a request being sent, and any other text, a missing one included,
// sends the enable. A caller that gets 0 therefore cannot tell whether this call changed anything;
// the change account is what the undo goes by.
int CTextRedirectionExec::activate()
{
    // Interrupted, the enable switches off what it switched on.
    const pelk::StartScope scope;
    try {
        const pelk::TextRedirectionInfo info = pelk::readEndpointProtocol(*context_);
        const std::string state = info.EnabledStateText.value_or("");
        if (state == "Enabled") {
            std::cout << "Another session is active.\n";
            return -1;
        }
        if (state == "Enabled but Offline") {
            std::cout << "Enabled state is in 'Enabled but Offline' state.\n ";
            return 0;
        }
        pelk::activateTextRedirection(*context_);
        std::cout << "Step [1/5] Session activated successfully\n";
        return 0;
    } catch (const platform::EInterrupted&) {
        // Reported before the rethrow, while the scope and its account still exist. The
        // interruption goes on as an exception, so the caller does not mistake it for an ordinary
        // -1.
        reportFailedUndos(scope.account(), instance_);
        throw;
    } catch (const std::exception& error) {
        reportFailure(enableFailureHeading("Error: Activating Session\n", error, instance_).c_str(),
                      error);
        // Comes after the failure itself, so that the user reads first what went wrong and then
        // what was undone.
        reportUndosAfterRunningJob(error, scope.account(), instance_);
        return -1;
    }
}

// Sends the disable without looking at the current state. With report false a failure prints
// nothing, and the return value is the only sign of it.
int CTextRedirectionExec::disable(bool report)
{
    try {
        pelk::disableTextRedirection(*context_);
        if (report) {
            std::cout << "Session disabled successfully\n";
        }
        return 0;
    } catch (const std::exception& error) {
        if (report) {
            reportFailure("Error: Disabling Session\n", error);
        }
        return -1;
    }
}

// Leaves the access point alone unless the account wants an undo, so a caller's guard may run this
// on any early exit, also on one taken before anything was enabled.
void CTextRedirectionExec::undoEnable(const pelk::ChangeAccount& account)
{
    if (account.undoWanted()) {
        undoTextEnable(*context_, instance_);
    }
}

// Returns 0 once the reboot went through and -1 otherwise, with the reason already printed. It
// needs a current change account: the handler for an unknown power change dereferences it without
// a test.
int CTextRedirectionExec::rebootTarget()
{
    std::cout << "Step [2/5] Rebooting the system ... " << std::flush;
    const pelk::OpenStepLine open(std::cout);
    // Declared outside the try block because the handler below reads powerChangeNotKnown from it
    // after rebootManagedSystem has thrown.
    RebootReport report;
    try {
        RebootHooks hooks;
        hooks.waking = [] { std::cout << "sleep to power on ... " << std::flush; };
        hooks.wakeFailed = [](const std::exception& error) {
            std::cerr << "powerOn Error: " << error.what() << "\n";
        };
        // A refused action is shown here only when verbose; without that, the user sees just the
        // last refusal, printed as the reason if the reboot fails as a whole.
        hooks.actionFailed = [this](const char* word, const std::exception& error) {
            if (verbose()) {
                std::cerr << word << " Error: " << error.what() << "\n";
            }
        };
        const int result = rebootManagedSystem(textConnection(), hooks, report);
        if (result == 0) {
            std::cout << "done\n";
            return 0;
        }
        std::cout << "Error: Rebooting the system\n";
        // Only -2 has a text of its own. For any other result that is not 0, the reason is the
        // last refusal collected in the report.
        std::cout << "Reason: "
                  << (result == -2 ? std::string("the system lists no computer system") : report.lastRefusal)
                  << "\n";
        return -1;
    } catch (const std::exception& error) {
        std::cout << "Error: Rebooting the system\n";
        printReasonLine(std::cout, error);
        if (verbose()) {
            std::cerr << "Error: " << error.what() << "\n";
        }
        if (report.powerChangeNotKnown) {
            // The system may be restarting: the enables are undone as the account wants, and said once undone.
            const pelk::ChangeAccount& account = *pelk::ChangeAccount::current();
            // The undo has to come before the text, which is built from the account and tells the
            // user what has been undone.
            undoEnable(account);
            std::cout << rebootNotKnownText(account, instance_) << "\n";
        }
        return -1;
    }
}

int CTextRedirectionExec::waitForBoot(std::int32_t instance)
{
    // A signal while the power change was settled: no wait is begun, nor said to be.
    platform::throwIfInterrupted();
    std::cout << "Step [3/5] Waiting for the system to boot " << std::flush;
    BootWaitHooks hooks;
    hooks.round = [] { std::cout << "." << std::flush; };
    hooks.noAccessPoint = [this] {
        if (verbose()) {
            std::cout << "TCR Redirection enumeration failed" << std::endl;
        }
    };
    // Keeps the dots on one line unless there is something to add. A read of state 3 that does not
    // end the wait prints nothing in a normal run; when verbose it ends the line and prints "TCR
    // state = 3". The read that ends the wait adds " done" in both cases.
    hooks.read = [this](std::uint16_t state, bool ends) {
        if (ends || verbose()) {
            std::cout << (ends ? " done" : "") << std::endl;
        }
        if (verbose()) {
            std::cout << "TCR state = " << state << std::endl;
        }
    };
    hooks.failed = [this](const std::exception& error) {
        if (verbose()) {
            std::cerr << "Error: " << error.what() << std::endl;
        }
    };
    return waitForTextConsole(textConnection(), instance, context_, hooks);
}

// Prints the steps around connectTextConsole, each led by leadingLine, which is empty or a line
// end. For an SSH access point launchPuttySsh still asks for a one-time credential itself, so one
// may be used here after all.
int CTextRedirectionExec::openTerminalWithoutPassword(const char* leadingLine)
{
    platform::throwIfInterrupted();
    std::cout << leadingLine << "Step [4/5] Putty launched. Provide credentials in Putty. Waiting for putty to close"
              << std::endl;
    const int result = connectTextConsole();
    if (result == 0) {
        // After a signal the closing lines would claim a success, so this throws before they are
        // printed.
        platform::throwIfInterrupted();
        std::cout << leadingLine << "Step [5/5] Text Console Redirection session closed" << std::endl;
        std::cout << "\nText Redirection Successful" << std::endl;
    }
    return result;
}

// What is checked depends on what will be launched. Without a reboot, an access point of kind
// "other" needs only ssl_client, telnet needs only the terminal, SSH needs the terminal and a
// password file, and an unknown kind is refused. With afterReboot, the terminal and the password
// file are needed for every kind, since startTcr may open an SSH login with a one-time password
// whatever the access point names; "other" needs ssl_client as well, for the way without a
// password.
int CTextRedirectionExec::checkTerminalProgram(bool afterReboot)
{
    const TextProtocolNames names = readTextProtocolNames(*context_);
    const TextProtocolKind kind = classifyTextProtocol(names);
    if (kind == TextProtocolKind::other) {
        if (const std::string refusal = programs_.sslClientRefusal(); !refusal.empty()) {
            std::cerr << refusal << std::endl;
            return -1;
        }
        if (!afterReboot) {
            return 0;
        }
    }
    if (kind == TextProtocolKind::unknown && !afterReboot) {
        std::cerr << "Error: Unknown Protocol\n";
        return -1;
    }
    const std::string terminal = getPuttyPath();
    if (const std::string refusal = programs_.terminalRefusal(terminal); !refusal.empty()) {
        std::cerr << refusal << std::endl;
        return -1;
    }
    // A one-time password would find no place only after the reboot.
    if (afterReboot || kind == TextProtocolKind::ssh) {
        return preparePasswordFile();
    }
    return 0;
}

// May be called again at no cost: a file already held is kept, so the one made by
// checkTerminalProgram is the one launchPuttySsh uses. Once a launch has moved the file out, the
// pointer is null and the next call makes a new file.
int CTextRedirectionExec::preparePasswordFile()
{
    if (passwordFile_) {
        return 0;
    }
    std::string refusal;
    passwordFile_ = makeTerminalPasswordFile(refusal);
    if (passwordFile_) {
        return 0;
    }
    std::cerr << refusal << std::endl;
    return -1;
}

int CTextRedirectionExec::startTcr(std::int32_t instance)
{
    // Declared before the guard, and so destroyed after it: the guard's undo reads this scope's
    // account on the way out.
    const pelk::StartScope scope;
    instance_ = instance;
    // Every way out that is not a closed session leaves what the account has
    // enabled disabled, as it was; said after the failure it undoes.
    platform::UndoGuard enabled([this, &scope] {
        if (scope.account().undoWanted()) {
            undoTextEnable(*context_, instance_);
        }
    });
    try {
        const pelk::TextRedirectionInfo info = pelk::readEndpointProtocol(*context_);
        // A state that could not be read is an empty optional, which is unequal to the constant,
        // so it is refused just as an enabled one is.
        if (info.EnabledState != kTextStateDisabled) {
            std::cerr << "Text Redirection state should be in disabled state to proceed with connect, disable Text "
                         "redirection state and retry."
                      << "\n";
            return -1;
        }
        // Before the enable and the reboot, which a missing program would
        // have made in vain (a reboot cannot be undone).
        if (checkTerminalProgram(true) != 0) {
            return -1;
        }
        if (activate() != 0) {
            return -1;
        }
        if (rebootTarget() != 0) {
            return -1;
        }
        // Any result but 0 is reported as a timeout. The line end printed first closes the row of
        // dots.
        if (waitForBoot(instance) != 0) {
            std::cout << std::endl;
            std::cerr << "Error: System boot timed out after reboot\nReason: " << bootWaitTimeoutReason() << "\n";
            return -1;
        }
        std::optional<OneTimeCredential> credential = readOneTimeCredential(textConnection());
        if (!credential) {
            if (verbose()) {
                std::cout << "OTP based TCR is not supported. Provide credentials in Putty." << std::endl;
            }
            return sessionEnded(enabled, openTerminalWithoutPassword(""));
        }
        // Known only after the reboot: refused, the start ends as any failure
        // does, its enable undone.
        if (!oneTimeUserTaken(*credential)) {
            return -1;
        }
        // Read afresh, since the values read at the top date from before the enable and the
        // reboot.
        const pelk::TextRedirectionInfo ready = pelk::readEndpointProtocol(*context_);
        const std::optional<std::uint32_t> port = textRedirectionPort(*context_, ready);
        if (!port) {
            std::cerr << "Failed to get port number. Using startRedirection fallback." << std::endl;
            credential->secret.clear();
            // connectTextConsole looks for the port once more. If there is still none it returns
            // before taking over the disable, and the guard does the undo.
            return sessionEnded(enabled, openTerminalWithoutPassword("\n"));
        }
        // SSH whatever protocol the access point names: the one-time password is an SSH login.
        const std::string host = textConnection().getHostName();
        const std::string terminal = getPuttyPath();
        // For the path that checkTerminalProgram asked about, programs_ gives the answer it holds,
        // without another trial start.
        if (const std::string refusal = programs_.terminalRefusal(terminal); !refusal.empty()) {
            std::cerr << refusal << std::endl;
            return -1;
        }
        // After a signal no terminal is opened, nor said to be.
        platform::throwIfInterrupted();
        std::cout << "Step [4/5] Putty launched. Waiting for putty to close" << std::endl;
        const int started = runTerminalWithPassword(terminal, host, std::to_string(*port), credential->remoteId,
                                                    std::move(passwordFile_), credential->secret, verbose());
        credential->secret.clear();
        // The program never started, so no session needs closing; the guard is still armed and
        // switches the access point off.
        if (started == -1) {
            return -1;
        }
        // Dismissed first because the disable is sent here directly, where its result can be
        // checked; an armed guard would send it a second time. A terminal that ended with
        // kTerminalFailed also comes this way, so it is disabled before -1 is returned.
        enabled.dismiss();
        // A disable that did not go through is no success, whatever the session did.
        const TextUndoResult undone = undoTextEnable(*context_, instance_);
        if (started != 0 || undone != TextUndoResult::done) {
            return -1;
        }
        // After a signal nothing says success.
        platform::throwIfInterrupted();
        std::cout << "Step [5/5] Text Console Redirection session closed" << std::endl;
        std::cout << "\nText Redirection Successful" << std::endl;
        return 0;
    } catch (const std::exception& error) {
        reportFailure("Error: Starting redirection session in connect command.\n", error);
        return -1;
    }
}

int CTextRedirectionExec::start()
{
    const pelk::StartScope scope;
    try {
        // The interactive connect has just enabled it: the state held since
        // the listing would still say Disabled.
        context_->sap->refresh();
        const pelk::TextRedirectionInfo info = pelk::readEndpointProtocol(*context_);
        // A missing state becomes 0, which equals none of the constants. If both are missing,
        // neither refusal below applies and the start goes on.
        const std::uint16_t requested = info.RequestedState.value_or(0);
        const std::uint16_t enabled = info.EnabledState.value_or(0);
        // Either value being 6 lets the start through, whatever the other one says. Otherwise
        // enabled is tested before disabled: requested 2 with enabled 3 gives the alert about an
        // active connection, while requested 3 with enabled 0 gives the error that it is disabled.
        if (requested != kTextStateEnabledButOffline && enabled != kTextStateEnabledButOffline) {
            if (requested == kTextStateEnabled || enabled == kTextStateEnabled) {
                std::cerr << "Alert: There is already an active \"" << readTextProtocolNames(*context_).name
                          << "\" connection, close that connection before retrying this operation\n";
                return -1;
            }
            if (requested == kTextStateDisabled || enabled == kTextStateDisabled) {
                std::cerr << "Error: Text Redirection is disabled, activate Text Redirection before retrying this "
                             "operation\n";
                return -1;
            }
        }
        // The program first: the session disables the access point when it ends.
        if (checkTerminalProgram(false) != 0) {
            std::cerr << "Error: Starting redirection session\n";
            return -1;
        }
        if (connectTextConsole() == -1) {
            // A disable that failed after the session has said so itself.
            if (!closingFailed_) {
                std::cerr << "Error: Starting redirection session\n";
            }
            return -1;
        }
        return 0;
    } catch (const std::exception& error) {
        reportFailure("Error: Starting redirection session\n", error);
        return -1;
    }
}

// Returns 0 only when the terminal ended well and the disable went through. Each return before
// undoTaken_ is set leaves the access point as it is, for the caller's guard to deal with. From
// that point on this method owns the disable, and it is sent even when a launcher refuses to start
// its program.
int CTextRedirectionExec::connectTextConsole()
{
    const std::string host = textConnection().getHostName();
    const TextProtocolNames names = readTextProtocolNames(*context_);
    if (names.name.empty() && names.description.empty()) {
        std::cerr << "Error: Unknown Protocol\n";
        return -1;
    }
    const TextProtocolKind kind = classifyTextProtocol(names);
    const std::optional<std::uint32_t> port = textRedirectionPort(*context_, pelk::readEndpointProtocol(*context_));
    if (kind == TextProtocolKind::unknown) {
        return -1;
    }
    if (!port) {
        std::cerr << "Error: Failed to get port number\n";
        return -1;
    }
    const std::string portText = std::to_string(*port);
    // Found now, so that the disable after the session needs no read.
    pelk::prepareTextDisable(*context_);
    int result = -1;
    // Lives outside the block because the guard writes to it only when the block closes; read any
    // earlier it would still say done.
    TextUndoResult undone = TextUndoResult::done;
    {
        // Also when the wait for the terminal program is interrupted.
        undoTaken_ = true;
        platform::UndoGuard after([this, &undone] { undone = undoTextEnable(*context_, instance_); });
        switch (kind) {
        case TextProtocolKind::ssh: result = launchPuttySsh(host, portText); break;
        case TextProtocolKind::telnet: result = launchPuttyTelnet(host, portText); break;
        default: result = launchTelnetS(host, portText); break;
        }
    }
    // A terminal that ended its session with a failure fails the command
    // too, and so does a disable that did not go through.
    closingFailed_ = undone != TextUndoResult::done;
    // Folds the launchers' results into 0 or -1, so a kTerminalFailed of -2 reaches start as -1.
    // start then looks at closingFailed_ to avoid a second message about a failed disable.
    return result == 0 && undone == TextUndoResult::done ? 0 : -1;
}

int CTextRedirectionExec::launchTelnetS(const std::string& host, const std::string& port)
{
    if (const std::string refusal = programs_.sslClientRefusal(); !refusal.empty()) {
        std::cerr << refusal << std::endl;
        return -1;
    }
    std::cout << "Other aCalling" << std::flush;
    // The terminal is named plainly as putty rather than by getPuttyPath, and %h and %p are handed
    // to ssl_client as they stand; nothing here fills them in.
    return runTerminalProgram({"ssl_client", host, port, "putty", "-telnet", "%h", "%p"}, verbose());
}

// Tries the one-time password first and falls back to a login typed by the user only when the
// system offers no credential. A credential that was read but could not be used ends in -1, not in
// the fallback.
int CTextRedirectionExec::launchPuttySsh(const std::string& host, const std::string& port)
{
    const std::string terminal = getPuttyPath();
    if (const std::string refusal = programs_.terminalRefusal(terminal); !refusal.empty()) {
        std::cerr << refusal << std::endl;
        return -1;
    }
    // Declared outside the try block so that the handler can clear the secret as well.
    std::optional<OneTimeCredential> credential;
    try {
        credential = readOneTimeCredential(textConnection());
        platform::throwIfInterrupted();
        if (credential) {
            if (!oneTimeUserTaken(*credential)) {
                return -1;
            }
            // Usually the file is there from checkTerminalProgram; this makes one if it is not.
            // The move below leaves passwordFile_ null.
            if (preparePasswordFile() != 0) {
                credential->secret.clear();
                return -1;
            }
            std::cout << "Using with one time use password.\n";
            const int result = runTerminalWithPassword(terminal, host, port, credential->remoteId,
                                                       std::move(passwordFile_), credential->secret, verbose());
            credential->secret.clear();
            return result;
        }
    } catch (const std::exception& error) {
        // A session that never opened is a failure, not a success.
        if (credential) {
            credential->secret.clear();
        }
        std::cerr << "Error: Starting the terminal with the one-time password: " << error.what() << std::endl;
        printReasonLine(std::cerr, error);
        return -1;
    }
    std::cout << "One time use password not supported. Provide target account credentials in the terminal.\n";
    // Only the user name goes on the command line; the password is left for the user to type in
    // the terminal.
    return runTerminalProgram({terminal, "-ssh", "-P", port, "-l", textConnection().getUser(), host}, verbose());
}

// Checks the user name that the managed system supplied before it becomes a terminal argument, so
// it has to be called ahead of runTerminalWithPassword. On a refusal it prints why and clears the
// secret itself, which is why the credential is not const, and callers need only return.
bool CTextRedirectionExec::oneTimeUserTaken(OneTimeCredential& credential)
{
    const std::string refusal = managedSystemValueRefusal(kOneTimeUserName, credential.remoteId);
    if (refusal.empty()) {
        return true;
    }
    credential.secret.clear();
    std::cerr << refusal << std::endl;
    return false;
}

// Asks for no one-time credential: the user name is passed with -l and the password is typed in
// the terminal, a hint that is shown only when verbose.
int CTextRedirectionExec::launchPuttyTelnet(const std::string& host, const std::string& port)
{
    const std::string terminal = getPuttyPath();
    if (const std::string refusal = programs_.terminalRefusal(terminal); !refusal.empty()) {
        std::cerr << refusal << std::endl;
        return -1;
    }
    if (verbose()) {
        std::cout << "Provide DASH System account credentials in the terminal.\n";
    }
    return runTerminalProgram({terminal, "-telnet", "-P", port, "-l", textConnection().getUser(), host}, verbose());
}

}  // namespace vantrel
