#include "cim/core/ChangeAccount.h"
#include "app/CommandRun.h"

#include "app/JsonCommandSwitch.h"
#include "app/Shell.h"
#include "app/TextCommandRouting.h"
#include "commands/FailureReport.h"
#include "core/CommandContext.h"
#include "core/Logger.h"
#include "core/OutputResult.h"
#include "core/ResultFileDelivery.h"
#include "core/relay/VeskRelay.h"
#include "platform/Interruption.h"
#include "wsman/ClassKeysFile.h"
#include "wsman/ClientBringUp.h"
#include "wsman/PelkError.h"

#include <cstdio>
#include <iostream>

namespace vantrel {

namespace {

constexpr std::size_t kFailureTextLimit = 1024;

void logFailure(const char* pattern, const char* what) {
    char buffer[kFailureTextLimit];
    std::snprintf(buffer, sizeof buffer, pattern, what);
    CLogger::instance().error(buffer);
}

// The command itself, with the shell and the two routings.
int routeCommand(const CommandRegistry& registry, const CCmdOption& options, const std::vector<std::string>& words) {
    // The shell is a person's: in JSON mode "shell" is a word like any other
    // that has no JSON form.
    if (options.jsonMode) return dispatchJsonCommand(registry);
    if (!words.empty() && words.front() == "shell") return runShell(registry, options);
    int result = dispatchTextCommand(registry);
    closeVESKObject();
    return result;
}

}  // namespace

int runCommand(const CommandRegistry& registry, const CCmdOption& options, const std::vector<std::string>& words,
               bool releaseSharedState) {
    pelk::loadCIMClassKeys("");
    // A pipe or a terminal named with -jo gets the command's documents once.
    HeldResultText held;
    // Every change the command's words send, a nested word's too, in one account.
    const pelk::ChangeAccount account;
    int result = -1;
    try {
        result = routeCommand(registry, options, words);
    } catch (const platform::EInterrupted&) {
        // What the command enabled is undone; the program ends by the signal.
        result = -1;
    } catch (const pelk::EConnectionFailed& e) {
        std::cerr << withReasonLine(lostConnectionText(e, "No response from remote system within timeout"),
                                    e.statusDetail())
                  << "\n";
        logFailure("EConnectionFailed: %s", e.what());
        result = -1;
    } catch (const std::exception& e) {
        std::cerr << "Error: " << e.what() << "\n";
        logFailure("SDK exception: %s", e.what());
        result = -1;
    } catch (...) {
        std::cerr << "Error: SDK encountered an unhandled state!" << "\n";
        CLogger::instance().error("SDK encountered an unhandled state");
        result = -1;
    }
    finishHeldResultText(held);
    if (releaseSharedState) pelk::releaseClientLogSettings();
    return CommandContext::instance().resultFileUnwritten ? -1 : result;
}

}  // namespace vantrel
