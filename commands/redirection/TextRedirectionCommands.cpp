// The textredirection command word.
#include "commands/redirection/TextRedirectionCommands.h"

#include "cim/core/ChangeAccount.h"
#include "cim/core/SecondaryRead.h"
#include "cim/core/StartScope.h"
#include "commands/FailureReport.h"
#include "commands/redirection/RedirectionInstances.h"
#include "commands/redirection/TextRedirectionExec.h"
#include "commands/redirection/TextRedirectionJsonIo.h"
#include "commands/redirection/TextRedirectionRecord.h"
#include "commands/redirection/TextRedirectionSteps.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"
#include "core/TargetVocabulary.h"
#include "platform/Interruption.h"
#include "platform/UndoGuard.h"

#include <algorithm>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantrel {

namespace {

struct ListedAccessPoint {
    pelk::TextRedirectionHolder context;
    pelk::TextRedirectionInfo info;
};

// The access points with their records; nothing when the enumeration
// failed, so that a failure does not read as "none found". A system without
// the class has none.
std::optional<std::vector<ListedAccessPoint>> listAccessPoints(pelk::IClient& connection)
{
    std::vector<ListedAccessPoint> listed;
    for (auto cursor = pelk::getTextRedirectionService(&connection); !cursor.isEnd(); cursor.next()) {
        ListedAccessPoint point{pelk::makeTextRedirectionContext(pelk::getTextRedirectionSAP(cursor)), {}};
        point.info = pelk::readEndpointProtocol(*point.context);
        listed.push_back(std::move(point));
    }
    // Only an empty listing asks: the endpoint walks of a full one leave
    // their own outcome behind.
    if (listed.empty()) {
        const pelk::EnumerationFailure failure = connection.lastEnumerationFailure();
        if (!failure.reason.empty() && pelk::readOutcome(failure.status) != pelk::ReadOutcome::absent) {
            return std::nullopt;
        }
    }
    return listed;
}

// The listing's failure, reported under the text that an empty one prints.
int reportListingFailure(pelk::IClient& connection, const std::string& none)
{
    const pelk::EnumerationFailure failure = connection.lastEnumerationFailure();
    return reportReadFailure(none, failure.text, failure.reason);
}

int setTargetInstance(const CCmdOption& options, const std::string& instance, const std::vector<std::string>& words)
{
    for (const std::string& word : words) {
        if (runNestedRedirection(options, "textredirection", instance, {word}) == -1) {
            return -1;
        }
    }
    return 0;
}

// The position an instance word names, read as the target reads it; a word
// that names none (its target refuses it before any change) counts as the
// first.
std::int32_t instancePosition(const std::string& word)
{
    return std::max(parseInstanceIndex("textredirection[" + word + "]"), 0);
}

int jsonTextRedirectionDisconnect(const CCmdOption& options, const std::string& instance)
{
    return disableEnabledInstance(options, "textredirection", "Text", instance, [] {
        std::vector<bool> states;
        // A failed listing has no enabled instance, which the caller reports.
        const auto listed = listAccessPoints(CommandContext::current().getConnection());
        for (std::size_t n = 0; listed && n < listed->size(); ++n) {
            states.push_back((*listed)[n].info.EnabledState == 2);
        }
        return states;
    });
}

}  // namespace

std::int32_t readInstanceChoice(std::int64_t limit)
{
    std::string line;
    if (!std::getline(std::cin, line)) {
        return -1;
    }
    return parseInstanceNumber(line, limit);
}

int connectTextRedirection()
{
    CommandContext& context = CommandContext::current();
    pelk::IClient& connection = context.getConnection();
    const bool force = context.getOptions().verbose;
    std::optional<std::vector<ListedAccessPoint>> found = listAccessPoints(connection);
    if (!found) {
        return reportListingFailure(connection, "No Text Redirection instances found.");
    }
    std::vector<ListedAccessPoint>& listed = *found;
    for (std::size_t n = 0; n < listed.size(); ++n) {
        makeTextRedirectionDispatcher(listed[n].info, static_cast<std::int32_t>(n)).print(force);
    }
    context.instanceCount = static_cast<std::int64_t>(listed.size());
    // Nothing to connect to: the command did not do what it was asked.
    if (listed.empty()) {
        return reportReadFailure("No Text Redirection instances found.", "", "");
    }
    std::cout << "\n\n\nChoose valid instance number from the above list : " << std::flush;
    const std::int32_t choice = readInstanceChoice(static_cast<std::int64_t>(listed.size()));
    if (choice == -1) {
        std::cout << "\nInvalid Text Redirection instance number selected by user\n";
        return -1;
    }
    CTextRedirectionExec exec(pelk::getTextRedirectionObjects(listed[static_cast<std::size_t>(choice)].context));
    // The activate and the session are one start: whatever way it ends before
    // the session takes the disable over, what the account has enabled is
    // switched off again.
    const pelk::StartScope scope;
    platform::UndoGuard activated([&exec, &scope] { exec.undoEnable(scope.account()); });
    try {
        // Checked before the activation, which nothing would follow.
        if (exec.checkTerminalProgram(false) == -1 || exec.activate() == -1) {
            return -1;
        }
    } catch (const std::exception& error) {
        std::cerr << "Error: Starting redirection session\n";
        printReasonLine(std::cerr, error);
        return -1;
    }
    std::cout << "\nConnecting... " << std::flush;
    return exec.start();
}

int disableTextRedirectionInteractive()
{
    CommandContext& context = CommandContext::current();
    pelk::IClient& connection = context.getConnection();
    const bool force = context.getOptions().verbose;
    const std::optional<std::vector<ListedAccessPoint>> found = listAccessPoints(connection);
    if (!found) {
        return reportListingFailure(connection, "No Text Redirection Service is currently enabled.");
    }
    const std::vector<ListedAccessPoint>& all = *found;
    std::vector<const ListedAccessPoint*> enabled;
    for (const ListedAccessPoint& point : all) {
        if (point.info.EnabledState == 2) {
            makeTextRedirectionDispatcher(point.info, static_cast<std::int32_t>(enabled.size())).print(force);
            enabled.push_back(&point);
        }
    }
    context.instanceCount = static_cast<std::int64_t>(all.size());
    if (all.empty()) {
        return reportReadFailure("No Text Redirection Service is currently enabled.", "", "");
    }
    if (enabled.empty()) {
        std::cout << "\nNo Text Redirection Service is currently enabled." << std::flush;
        return 0;
    }
    std::cout << "\n\nChoose valid instance number from the above list : " << std::flush;
    const std::int32_t choice = readInstanceChoice(static_cast<std::int64_t>(enabled.size()));
    if (choice == -1) {
        std::cerr << "\nError: Invalid instance number\n";
        return -1;
    }
    CTextRedirectionExec exec(pelk::getTextRedirectionObjects(enabled[static_cast<std::size_t>(choice)]->context));
    return exec.disable(true);
}

int jsonTextRedirectionCommand()
{
    CommandContext& context = CommandContext::current();
    if (!context.initialized) {
        throw std::runtime_error("CommandContext is not initialized. Call initialize() first.");
    }
    const std::vector<std::string> words = context.words;
    const CCmdOption options = context.getOptions();
    if (words.size() < 3) {
        reportError(-1, "Invalid arguments");
        return -1;
    }
    if (words[1] == "connect") {
        // The switch has silenced activation messages before this handler:
        // the agent reads the start details, not the nested activate's report.
        // The activate and the start are one start: a signal between them is
        // the start's to end (its undo reads the command's account).
        const platform::InterruptScope interruptible;
        // A start that fails before it holds the access point (its target
        // not read) leaves the activate's enables to this undo.
        platform::UndoGuard activated([&words] {
            const pelk::ChangeAccount* account = pelk::ChangeAccount::current();
            if (account != nullptr && account->undoWanted()) {
                undoTextEnableAt(CommandContext::current().getConnection(), instancePosition(words[2]));
            }
        });
        const int result = setTargetInstance(options, words[2], {"activate", "start"});
        if (result == 0) {
            activated.dismiss();
        }
        return result;
    }
    if (words[1] == "disconnect") {
        return jsonTextRedirectionDisconnect(options, words[2]);
    }
    reportError(-1, "Invalid arguments");
    return -1;
}

}  // namespace vantrel
