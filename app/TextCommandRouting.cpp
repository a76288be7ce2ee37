// The table of fixed command words and the guarded road to the target path.
#include "app/TextCommandRouting.h"

#include "wsman/PelkError.h"

#include "core/CommandContext.h"
#include "core/CommandHandlers.h"
#include "core/OutputResult.h"
#include "help/Help.h"

#include <cctype>
#include <exception>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel {
namespace {

constexpr const char* kNotInitialized = "CommandContext is not initialized. Call initialize() first.";
constexpr std::int32_t kOperationFailedCode = 4114;
constexpr std::int32_t kConnectionFailedCode = 5002;

using Handler = int (*)();

CommandContext& initializedContext() {
    CommandContext& context = CommandContext::instance();
    if (!context.initialized) {
        throw std::runtime_error(kNotInitialized);
    }
    return context;
}

// Result of a command that reports its own outcome. With JSON output the agent
// reads the OutputResult the handler wrote, and the routing answers 0 as it always
// has; with text output the exit code is all a script sees, so a failure keeps
// the handler's result.
int ownReportResult(Handler handler) {
    const CCmdOption& options = CommandContext::instance().getOptions();
    const bool jsonOutput = options.jsonMode || options.agentMode;
    const int result = handler();
    return jsonOutput ? 0 : result;
}

struct SubCommand {
    std::string_view word;
    Handler handler;
};

// Commands that act only on a known second word; any other shows their help.
int runSubCommand(std::initializer_list<SubCommand> subCommands) {
    const CommandContext& context = initializedContext();
    if (context.words.size() >= 2) {
        for (const SubCommand& sub : subCommands) {
            if (context.words[1] == sub.word) {
                return ownReportResult(sub.handler);
            }
        }
    }
    doHelp(0);
    return 0;
}

int routeTextRedirection() {
    return runSubCommand({{"connect", connectTextRedirection},
                          {"disconnect", disableTextRedirectionInteractive}});
}

int routeUsbRedirection() {
    return runSubCommand({{"connect", connectUSBRedirection},
                          {"disconnect", disableUSBRedirectionInteractive}});
}

int routeSoftwareUpdate() {
    return runSubCommand({{"start", updateSoftware}});
}

const std::unordered_map<std::string, Handler>& commandTable() {
    static const std::unordered_map<std::string, Handler> table = {
        {"discover", [] { return discoverText(); }},
        {"unown", [] { return doUnown(); }},
        {"raw", [] { return doRaw(); }},
        {"listenevents", [] { return ownReportResult(doListenEvents); }},
        {"textredirection", routeTextRedirection},
        {"usbredirection", routeUsbRedirection},
        {"account", [] { return ownReportResult(accountMenu); }},
        {"roles", [] { return ownReportResult(rolesMenu); }},
        {"capabilities", [] { return ownReportResult(showCapabilities); }},
        {"softwareupdate", routeSoftwareUpdate},
    };
    return table;
}

bool equalsIgnoringCase(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.size(); ++i) {
        const auto a = static_cast<unsigned char>(left[i]);
        const auto b = static_cast<unsigned char>(right[i]);
        if (std::toupper(a) != std::toupper(b)) {
            return false;
        }
    }
    return true;
}

int runOtherCommand(const std::string& word) {
    if (word == "indication") {
        return doIndication();
    }
    if (equalsIgnoringCase(word, "powerscheduler")) {
        return doPowerscheduler();
    }
    CommandContext& context = CommandContext::instance();
    context.targetIndex = 0;
    context.getOptions();
    return executeTargetPath();
}

}  // namespace

int dispatchTextCommand() {
    CommandContext& context = CommandContext::instance();
    const CCmdOption& options = context.getOptions();
    if (!context.initialized) {
        throw std::runtime_error(kNotInitialized);
    }
    const std::vector<std::string> words = context.words;
    const bool hasTargetPath = !options.targets.empty();

    int result = 0;
    if (words.empty()) {
        if (hasTargetPath) {
            result = dispatchOtherCommand("");
        }
    } else if (words.back() == "help") {
        doHelp(0);
    } else if (words.front() == "help") {
        doHelp(1);
    } else {
        result = dispatchCommand(words.front());
    }
    context.reset();
    return result;
}

int dispatchCommand(const std::string& word) {
    const auto& table = commandTable();
    const auto found = table.find(word);
    if (found == table.end()) {
        return dispatchOtherCommand(word);
    }
    return found->second();
}

int dispatchOtherCommand(const std::string& word) {
    try {
        return runOtherCommand(word);
    } catch (const pelk::EConnectionFailed& failure) {
        std::string status = failure.statusMessage();
        if (status.empty()) status = "Connection failed (DASH System may not have responded)";
        reportResult(kConnectionFailedCode, "Error: " + status, failure.what());
        return -1;
    } catch (const std::exception& error) {
        reportResult(kOperationFailedCode, "Error: Operation failed", error.what());
        return -1;
    }
}

}  // namespace vantrel
