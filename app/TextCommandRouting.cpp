// The fixed command words of text mode and the guarded road to the target path.
#include "app/TextCommandRouting.h"

#include "commands/FailedReadReport.h"
#include "commands/FailureReport.h"
#include "core/CommandContext.h"
#include "platform/TextCase.h"

#include <cctype>
#include <initializer_list>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel {
namespace {

using platform::equalsIgnoringCase;

// Result of a command that reports its own outcome. With JSON output the agent
// reads the OutputResult the handler wrote, and the routing answers 0 as it always
// has; with text output the exit code is all a script sees, so a failure keeps
// the handler's result.
int ownReportResult(const CommandRegistry& registry, std::string_view word) {
    const CCmdOption& options = CommandContext::instance().getOptions();
    const bool jsonOutput = options.jsonMode || options.agentMode;
    const int result = registry.run(word, CommandMode::text);
    return jsonOutput ? 0 : result;
}

// Commands that act only on a known second word ("<word> <sub-word>" rows); any
// other shows their help.
int runSubCommand(const CommandRegistry& registry, std::string_view word,
                  std::initializer_list<std::string_view> subWords) {
    const CommandContext& context = CommandContext::current();
    if (context.words.size() >= 2) {
        for (std::string_view sub : subWords) {
            if (context.words[1] == sub) {
                return ownReportResult(registry, std::string(word) + " " + std::string(sub));
            }
        }
    }
    registry.help(0);
    return 0;
}

using Route = int (*)(const CommandRegistry& registry, std::string_view word);

int runDirectly(const CommandRegistry& registry, std::string_view word) {
    return registry.run(word, CommandMode::text);
}

int runReportingOwnResult(const CommandRegistry& registry, std::string_view word) {
    return ownReportResult(registry, word);
}

int routeConnectDisconnect(const CommandRegistry& registry, std::string_view word) {
    return runSubCommand(registry, word, {"connect", "disconnect"});
}

int routeStart(const CommandRegistry& registry, std::string_view word) {
    return runSubCommand(registry, word, {"start"});
}

const std::unordered_map<std::string, Route>& commandTable() {
    static const std::unordered_map<std::string, Route> table = {
        {"discover", runDirectly},
        {"unown", runDirectly},
        {"raw", runDirectly},
        {"listenevents", runReportingOwnResult},
        {"textredirection", routeConnectDisconnect},
        {"usbredirection", routeConnectDisconnect},
        {"account", runReportingOwnResult},
        {"roles", runReportingOwnResult},
        {"capabilities", runReportingOwnResult},
        {"softwareupdate", routeStart},
    };
    return table;
}

int runOtherCommand(const CommandRegistry& registry, const std::string& word) {
    if (word == "indication") {
        return registry.run("indication", CommandMode::text);
    }
    if (equalsIgnoringCase(word, "powerscheduler")) {
        return registry.run("powerscheduler", CommandMode::text);
    }
    CommandContext& context = CommandContext::instance();
    context.targetIndex = 0;
    context.getOptions();
    return registry.run(CommandRegistry::kTargetPath, CommandMode::text);
}

}  // namespace

int dispatchTextCommand(const CommandRegistry& registry) {
    CommandContext& context = CommandContext::current();
    const CCmdOption& options = context.getOptions();
    const std::vector<std::string> words = context.words;
    const bool hasTargetPath = !options.targets.empty();

    int result = 0;
    if (words.empty()) {
        if (hasTargetPath) {
            result = dispatchOtherCommand(registry, "");
        }
    } else if (words.back() == "help") {
        result = registry.help(0);
    } else if (words.front() == "help") {
        result = registry.help(1);
    } else {
        result = dispatchCommand(registry, words.front());
    }
    context.reset();
    return result;
}

int dispatchCommand(const CommandRegistry& registry, const std::string& word) {
    const auto& table = commandTable();
    const auto found = table.find(word);
    if (found == table.end()) {
        return dispatchOtherCommand(registry, word);
    }
    return runNotingFailedReads([&] { return found->second(registry, word); });
}

int dispatchOtherCommand(const CommandRegistry& registry, const std::string& word) {
    return runReportingFailures(FailureScope::textCommand, [&] { return runOtherCommand(registry, word); });
}

}  // namespace vantrel
