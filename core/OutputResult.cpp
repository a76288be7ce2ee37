// Delivery of JSON documents and of command outcomes.
#include "core/OutputResult.h"

#include "core/CmdOption.h"
#include "core/CommandContext.h"
#include "core/Logger.h"
#include "core/MessageCatalog.h"
#include "core/ResultFileDelivery.h"
#include "core/ValidUtf8.h"

#include <json/writer.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <utility>

namespace vantrel {
namespace {

bool wantsJsonOutput(const CCmdOption& options) {
    return options.jsonMode || options.agentMode;
}

void logOutcome(std::int32_t code, const std::string& message, const std::string& verbose) {
    CLogger& log = CLogger::instance();
    if (code == 0) {
        log.info(message);
        return;
    }
    log.error(message);
    if (!verbose.empty()) {
        log.error(verbose);
    }
}

void printOutcome(const CCmdOption& options, std::int32_t code, const std::string& message,
                  const std::string& verbose) {
    std::ostream& stream = code == 0 ? std::cout : std::cerr;
    stream << message << "\n";
    if (options.verbose && !verbose.empty()) {
        std::cerr << "Error: " << verbose << "\n";
    }
}

// The result file named in the options could not be opened. Its report goes to the
// standard streams: sending it to the same file would fail again, and looping back
// through writeJson would retry that file. As text with `textOptions`, else
// as an OutputResult document.
void reportUnwritableResultFile(const std::string& path, int errorNumber, const CCmdOption* textOptions) {
    const std::string message =
        CMessageCatalog::format(CatalogCode::UnableToOpenOutputFile, path, std::int32_t{errorNumber});
    logOutcome(-1, message, "");
    if (textOptions != nullptr) {
        printOutcome(*textOptions, -1, message, "");
        return;
    }
    Json::Value root;
    OutputResult(-1, message, "").toJson(root);
    std::cout << toJsonText(root);
}

// The result file's whole text with each document; a run that writes several
// keeps them all, as one array in the order written, so no record is lost.
std::string resultFileText(CommandContext& context, const std::string& resultFile, Json::Value document) {
    if (context.resultDocumentsFile != resultFile) {
        context.resultDocuments.clear();
        context.resultDocumentsFile = resultFile;
    }
    context.resultDocuments.push_back(std::move(document));
    if (context.resultDocuments.size() == 1) return toJsonText(context.resultDocuments.front());
    Json::Value all(Json::arrayValue);
    for (const Json::Value& written : context.resultDocuments) all.append(written);
    return toJsonText(all);
}

}  // namespace

OutputResult::OutputResult(std::int32_t resultCode, std::string resultMessage,
                           std::string verboseText)
    : code(resultCode), message(std::move(resultMessage)), verbose(std::move(verboseText)) {}

void OutputResult::toJson(Json::Value& out) const {
    out["ErrorCode"] = code;
    out["ErrorMessage"] = message;
    out["VerboseMessage"] = verbose;
}

bool OutputResult::fromJson(const Json::Value& /*in*/) {
    return false;
}

std::string toJsonText(const Json::Value& value) {
    std::string text;
    text.reserve(4096);
    Json::StreamWriterBuilder builder;
    // Outside text that is not UTF-8 would lose the characters after a stray byte in JsonCpp's writer.
    text += holdsValidUtf8(value) ? Json::writeString(builder, value) : Json::writeString(builder, withValidUtf8(value));
    return text;
}

void writeJson(const IJsonSerializable* record) {
    CommandContext& context = CommandContext::instance();
    std::string resultFile = context.optionsForReporting().resultFile;
    if (record == nullptr) {
        // Nothing to add; a file that already holds this run's documents keeps them.
        if (resultFile.empty() || context.resultDocuments.empty()) writeOutput("", std::move(resultFile));
        return;
    }
    Json::Value root;
    record->toJson(root);
    ++context.documentsWritten;
    if (resultFile.empty()) {
        writeOutput(toJsonText(root), std::move(resultFile));
        return;
    }
    writeOutput(resultFileText(context, resultFile, std::move(root)), std::move(resultFile));
}

void writeOutput(const std::string& text, std::string resultFile) {
    if (resultFile.empty()) {
        std::cout << text;
        return;
    }
    // The answer may hold a secret (a console's one-time password, say).
    const int error = deliverResultText(resultFile, text);
    if (error == 0) return;
    CommandContext& context = CommandContext::instance();
    context.resultFileUnwritten = true;
    const CCmdOption& options = context.optionsForReporting();
    reportUnwritableResultFile(resultFile, error, wantsJsonOutput(options) ? nullptr : &options);
}

void finishHeldResultText(HeldResultText& held) {
    std::string resultFile;
    const int error = held.finish(resultFile);
    if (error == 0) return;
    // Only JSON documents are held; the command's options may be gone by now.
    CommandContext::instance().resultFileUnwritten = true;
    reportUnwritableResultFile(resultFile, error, nullptr);
}

void reportResult(std::int32_t code, const std::string& message, const std::string& verbose) {
    logOutcome(code, message, verbose);
    const CCmdOption& options = CommandContext::instance().optionsForReporting();
    if (wantsJsonOutput(options)) {
        const OutputResult result(code, message, verbose);
        writeJson(&result);
        return;
    }
    printOutcome(options, code, message, verbose);
}

int reportFailure(const std::string& message, const std::string& verbose) {
    reportResult(-1, message, verbose);
    return -1;
}

void reportError(std::int32_t code, const std::string& message) {
    reportResult(code, message, "");
}

int reportNotSupported() {
    reportResult(-1, CMessageCatalog::format(CatalogCode::FunctionNotSupported), "");
    return -1;
}

std::ostream& commentaryStream(const CCmdOption& options) {
    return wantsJsonOutput(options) ? std::cerr : std::cout;
}

void writeStringArray(Json::Value& object, const std::string& key,
                      const std::vector<std::string>& values, bool present) {
    if (!present) {
        object[key] = "N/A";
        return;
    }
    Json::Value list(Json::arrayValue);
    for (const std::string& value : values) {
        list.append(value);
    }
    object[key] = std::move(list);
}

}  // namespace vantrel
