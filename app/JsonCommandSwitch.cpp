/*
 * Picks a handler by the first command word of the current context and answers in JSON.
 * dispatchJsonCommand is the way in: it copies the words, notes how many documents were written so
 * far, lets route choose the handler, adds a failure document if a failed word left none, and then
 * resets the context. The short answers built here go through recordJson and writeMembers, so they
 * come out as a one-element "Members" list. The context has to hold the options and words before
 * the call.
 */
#include "app/JsonCommandSwitch.h"

#include "commands/FailureReport.h"
#include "core/ActivationMessage.h"
#include "core/CommandContext.h"
#include "core/relay/VeskRelay.h"
#include "core/Logger.h"
#include "core/OutputResult.h"
#include "core/SecretWords.h"
#include "wsman/IClient.h"

#include <cstdint>
#include <iostream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace vantrel {

namespace {

const char* const kVersion = "9.0.0.724";

using Words = std::vector<std::string>;

// Runs a registered handler whose standard exceptions become the command's
// reported failure.
int guarded(const CommandRegistry& registry, std::string_view word) {
    return runReportingFailures(FailureScope::jsonCommand, [&] { return registry.run(word, CommandMode::json); });
}

// The name/value pairs of an alert, formatted for the agent by the handler
// of "parsealert".
int parseAlertCommand(const CommandRegistry& registry, const Words& words) {
    CLogger::instance().info("parsealert request arrived:");
    // The list includes "parsealert" itself, so two words mean one argument; the bare word is
    // refused before its handler runs.
    if (words.size() < 2) {
        reportError(-1, "Invalid Command");
        return -1;
    }
    return registry.run("parsealert", CommandMode::json);
}

// The first match wins and the comparison is exact, case included, so a misspelt word is not
// refused here but falls through to the last line.
int route(const CommandRegistry& registry, const Words& words) {
    if (words.empty()) {
        reportResult(-1, "Invalid Command", "");
        return -1;
    }
    const std::string& word = words.front();
    // These handlers run without guarded: an exception they let out passes through
    // dispatchJsonCommand and ends in the catch blocks of runCommand.
    if (word == "discover" || word == "unown") return registry.run(word, CommandMode::json);
    if (word == "checkconnection") return jsonCheckConnectionCommand();
    if (word == "version") return jsonVersionCommand();
    if (word == "parsealert") return parseAlertCommand(registry, words);
    if (word == "textredirection" || word == "usbredirection" || word == "softwareupdate" ||
        word == "powerscheduler") {
        // Has to be cleared before the handler below runs; nothing in this switch sets it back.
        showActivationMessage = false;
    }
    // A request that failed is a failure for the agent too: its records say
    // why, the exit code that it failed.
    if (word == "textredirection" || word == "usbredirection" || word == "softwareupdate" ||
        word == "powerscheduler") {
        return registry.run(word, CommandMode::json);
    }
    if (word == "closeveskobject") return jsonCloseVESKCommand();
    if (word == "indication") return guarded(registry, word);
    // The handler gets no word from this call, only the target-path name and the mode. A word such
    // as "enumerate", which matched nothing above, remains in the context's words.
    return guarded(registry, CommandRegistry::kTargetPath);
}

// Wraps one answer as a list: a CanConnect of true becomes {"Members": [{"CanConnect": true}]}.
void writeMembers(const Json::Value& member) {
    CheckConnectionCollection_Dispatcher collection;
    collection.members = Json::Value(Json::arrayValue);
    collection.members.append(member);
    writeJson(&collection);
}

Json::Value recordJson(const IJsonSerializable& record) {
    Json::Value value;
    record.toJson(value);
    return value;
}

}  // namespace

void CheckConnection::toJson(Json::Value& out) const { out["CanConnect"] = canConnect_; }

void Version_Dispatcher::toJson(Json::Value& out) const { out["Version"] = kVersion; }

void CheckConnectionCollection_Dispatcher::toJson(Json::Value& out) const {
    // Starting from an empty object drops whatever `out` held and makes an unset list give {}
    // instead of null.
    out = Json::Value(Json::objectValue);
    if (!members.isNull()) out["Members"] = members;
}

int jsonCheckConnectionCommand() {
    CommandContext& context = CommandContext::instance();
    CCmdOption options = context.getOptions();
    CLogger::instance().info("DASH Target: " + options.host + " request arrived:" + quotedWordsForLog(context.words));
    if (context.words.size() > 1) {
        reportResult(-1, "Error: 'checkconnection' does not accept additional arguments.", "");
        return -1;
    }
    bool canConnect = false;
    try {
        // The probe lives only inside the try block, so it is released before the answer is
        // written. A standard exception counts as "cannot connect" and its text is not passed on.
        std::unique_ptr<pelk::IClient> probe = getClientConnection(options);
        canConnect = probe != nullptr;
    } catch (const std::exception&) {
        canConnect = false;
    }
    writeMembers(recordJson(CheckConnection(canConnect)));
    // An unreachable host gives both an answer, CanConnect false, and the failing code -1.
    return canConnect ? 0 : -1;
}

int jsonVersionCommand() {
    CommandContext& context = CommandContext::instance();
    context.getOptions();
    CLogger::instance().info("QUOREL version request arrived.");
    if (context.words.size() > 1) {
        reportResult(-1, "Error: 'version' does not accept additional arguments.", "");
        return -1;
    }
    try {
        writeMembers(recordJson(Version_Dispatcher()));
    } catch (const std::exception& e) {
        reportError(-1, e.what());
        return -1;
    }
    return 0;
}

int jsonCloseVESKCommand() {
    CommandContext& context = CommandContext::instance();
    context.getOptions();
    CLogger::instance().info("Request received for closing VESK Object.");
    if (context.words.size() > 1) {
        const char* message = "Error: 'closevesk' does not accept additional arguments.";
        CLogger::instance().info(message);
        reportResult(-1, message, "");
        return -1;
    }
    Json::Value member;
    int result = 0;
    try {
        // The call comes before the two assignments, so a throw leaves the member to be filled by
        // the catch block alone; either way a single write below sends it.
        closeVESKObject();
        member["Message"] = "Closed VESK object.";
        member["error_code"] = "0";
    } catch (const std::exception& e) {
        member["Message"] = e.what();
        member["error_code"] = "-1";
        result = -1;
    }
    writeMembers(member);
    return result;
}

int dispatchJsonCommand(const CommandRegistry& registry) {
    CommandContext& context = CommandContext::instance();
    context.getOptions();
    // A copy, because route keeps references into this list while handlers run; they stay valid
    // whatever happens to the context's own words.
    const Words words = context.words;
    const std::uint64_t written = context.documentsWritten;
    int result = route(registry, words);
    // A word that only showed its help (to standard error in JSON mode) still
    // owes the agent an answer.
    if (result != 0 && context.documentsWritten == written && !context.resultFileUnwritten) {
        reportFailure("Invalid Command");
    }
    // Comes after the count is compared, and is reached only when route returns normally.
    // runCommand reads resultFileUnwritten after this point.
    context.reset();
    return result;
}

}  // namespace vantrel
