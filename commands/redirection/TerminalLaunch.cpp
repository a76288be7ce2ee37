// The terminal program's start.
#include "commands/redirection/TerminalLaunch.h"

#include "core/Logger.h"
#include "platform/Interruption.h"
#include "redirection/ChildProcess.h"
#include "redirection/CommandLine.h"
#include "redirection/LoaderSecureMode.h"
#include "redirection/PasswordFile.h"
#include "redirection/ProgramDisplay.h"
#include "redirection/ProgramFormat.h"

#include <filesystem>
#include <iostream>
#include <system_error>

namespace vantrel {

// Checks in order that the file exists, that it can be run, and that its display can be opened.
// The first failure gives the message; an empty result means none was found.
std::string terminalProgramRefusal(const std::string& terminal)
{
    if (!fileExists(terminal)) {
        return "Error: PuTTY binary not found at path: " + terminal;
    }
    const ProgramRunCheck check = checkProgramRun(terminal);
    if (!check.refusal.empty()) {
        return "Error: PuTTY binary at path: " + terminal + " cannot be run: " + check.refusal;
    }
    // A window program without a display ends at once: found here, before
    // the reboot it would otherwise follow.
    ProgramDisplayUse display = displayUseOfLibraries(check.libraries);
    // What follows is read from the program's ELF image, which need not be the path the caller
    // gave.
    const std::string image = programElfImage(terminal);
    display.opener.secureLoader = loaderModeOf(image) != LoaderMode::Normal;
    display.opener.idChange = idChangeOf(image);
    std::error_code error;
    // Links are resolved so that the folder is the one the file really lies in: a link
    // /usr/bin/term to /opt/term/bin/term gives /opt/term/bin. If that fails, the error code keeps
    // it from throwing and the unresolved path is used.
    const std::filesystem::path real = std::filesystem::canonical(image, error);
    display.opener.programFolder = (error ? std::filesystem::path(image) : real).parent_path().string();
    if (!display.needsDisplay()) {
        // Past a bound of the reading nothing is known of the rest: the start
        // goes on as for a program that names no display library.
        if (!check.libraryLimit.empty()) {
            logInfoStream() << "The libraries of the terminal program " << terminal
                            << " cannot be told (" << check.libraryLimit << "): its display is not checked"
                            << std::endl;
        }
        return {};
    }
    logInfoStream() << "The terminal program " << terminal << " links " << display.library
                    << ": its display is checked" << std::endl;
    const std::string reason = programDisplayRefusal(display);
    if (reason.empty()) return {};
    return "Error: The terminal program " + terminal + " cannot start here: " + reason;
}

std::string sslClientRefusal()
{
    const ProgramLookup found = lookUpProgram("ssl_client");
    if (found.path.empty()) return "Error: 'ssl_client' not found in PATH; required for TelnetS redirection.";
    // A reason from the lookup itself is kept; the run check is made only when the lookup found a
    // path and gave none.
    const std::string reason = found.reason.empty() ? programRunRefusal(found.path) : found.reason;
    if (reason.empty()) return {};
    return "Error: 'ssl_client' at path: " + found.path + " cannot be run: " + reason +
           "; required for TelnetS redirection.";
}

// Keeps the answer for the last path asked about, refusals included, so repeating the question
// does not repeat the checks. A different path replaces it.
std::string TerminalProgramChecks::terminalRefusal(const std::string& terminal)
{
    if (!terminal_ || terminal_->program != terminal) terminal_ = Answer{terminal, terminalProgramRefusal(terminal)};
    return terminal_->refusal;
}

std::string TerminalProgramChecks::sslClientRefusal()
{
    // The namespace is needed: the bare name would find this member and call itself without end.
    if (!sslClient_) sslClient_ = vantrel::sslClientRefusal();
    return *sslClient_;
}

// Gives 0 when the program ended with 0, -1 when it could not be started, and kTerminalFailed when
// it ran but ended with another code. `arguments` must not be empty, as its first word is the
// program.
int runTerminalProgram(std::vector<std::string> arguments, bool verbose)
{
    // Joined before the words are moved into the child process below.
    const std::string line = joinCommandLine(arguments);
    logInfoStream() << "Command: " << line << std::endl;
    if (verbose) {
        std::cout << "Command: " << line << std::endl;
    }
    ChildProcess child{std::move(arguments)};
    // A start stopped by a signal opens no terminal after it.
    platform::throwIfInterrupted();
    if (launchProcess(child) == -1) {
        std::cerr << "Error: The terminal program " << child.arguments.front()
                  << " could not be started: " << launchFailureText(child) << std::endl;
        return -1;
    }
    const std::uint32_t code = waitProcess(child);
    if (code != 0) {
        std::cerr << "Error: The terminal program ended with exit code " << code
                  << "; the text console session failed" << std::endl;
        return kTerminalFailed;
    }
    return 0;
}

namespace {

constexpr const char* kPasswordNotHanded = "Error: Cannot hand the one-time password to the terminal program: ";

}  // namespace

// Only makes the file; the password goes in later, in runTerminalWithPassword. An empty path marks
// a file that could not be made, and `refusal` is set only then, so callers should test the
// returned pointer.
std::unique_ptr<PasswordFile> makeTerminalPasswordFile(std::string& refusal)
{
    auto file = std::make_unique<PasswordFile>();
    if (!file->path().empty()) return file;
    refusal = kPasswordNotHanded + file->refusal();
    return nullptr;
}

// Owns the file until the terminal program has ended, because runTerminalProgram waits for it
// before returning.
int runTerminalWithPassword(const std::string& terminal, const std::string& host, const std::string& port,
                            const std::string& user, std::unique_ptr<PasswordFile> file,
                            const platform::Secret& password, bool verbose)
{
    // A null file is accepted and reported like a failed write, and in both cases no program is
    // started.
    if (!file || !file->write(password)) {
        std::cerr << kPasswordNotHanded << (file ? file->refusal() : std::string("no file was made for it"))
                  << std::endl;
        return -1;
    }
    // The program gets the file's path and not the password, since runTerminalProgram logs the
    // whole command line and prints it when verbose.
    return runTerminalProgram({terminal, "-ssh", "-P", port, "-l", user, "-pwfile", file->path().string(), host},
                              verbose);
}

}  // namespace vantrel
