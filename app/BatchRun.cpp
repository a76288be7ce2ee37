#include "app/BatchRun.h"

#include "app/CommandRun.h"
#include "core/CommandContext.h"
#include "core/JsonInput.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "core/ResultFileDelivery.h"
#include "core/ValidUtf8.h"
#include "platform/ExclusiveFile.h"
#include "platform/OwnerOnlyFile.h"
#include "platform/SharedStreams.h"
#include "wsman/ClientBringUp.h"

#include <json/reader.h>
#include <json/writer.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <system_error>
#include <thread>

namespace vantrel {

namespace {

using Clock = std::chrono::steady_clock;

// The most an entry's answer may hold: enough for `enumerate all` of a large
// system many times over.
constexpr std::size_t kEntryTextLimit = 64u << 20;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

Json::Value parseOrNull(const std::string& text) {
    Json::CharReaderBuilder builder;
    std::istringstream in(text);
    Json::Value value;
    std::string errors;
    if (!Json::parseFromStream(builder, in, &value, &errors)) return Json::Value();
    return value;
}

// The entry's "h" as given (the report is made valid UTF-8 as a whole); an
// entry that is not an object, or an "h" that is not a plain value, gives
// the empty text.
std::string entryHost(const Json::Value& entry) {
    if (!entry.isObject()) return "";
    const Json::Value& host = entry["h"];
    if (host.isObject() || host.isArray() || host.isNull()) return "";
    return host.asString();
}

Json::Value buildReport(const CCmdOption& record, const BatchResults& results, double totalSeconds) {
    Json::Value report;
    report["batch_results"] = Json::Value(Json::arrayValue);
    for (std::size_t i = 0; i < record.batchEntries.size(); ++i) {
        Json::Value entry;
        entry["host"] = entryHost(record.batchEntries[i]);
        entry["status"] = results.statuses[i] == 0 ? "complete" : "error";
        entry["elapsed_seconds"] = results.elapsedSeconds[i];
        if (!results.capturedResults[i].empty()) entry["data"] = parseOrNull(results.capturedResults[i]);
        report["batch_results"].append(entry);
    }
    report["total_devices"] = static_cast<Json::UInt64>(record.batchEntries.size());
    report["total_elapsed_seconds"] = totalSeconds;
    return report;
}

// An entry's "data" when its file could not be made or read back: the reason.
std::string entryFileFailure(const std::string& path, int error) {
    const OutputResult failure(-1,
                               CMessageCatalog::format(CatalogCode::UnableToOpenOutputFile, path, std::int32_t{error}),
                               std::generic_category().message(error));
    Json::Value document;
    failure.toJson(document);
    return toJsonText(document);
}

// The entry's file, made by us before the entry runs (nothing another user
// put at the name is used); nullptr when it could not be, with the reason
// as the entry's data.
std::unique_ptr<platform::ExclusiveFile> makeEntryFile(const std::string& path, std::string& failure) {
    auto file = std::make_unique<platform::ExclusiveFile>(path);
    if (file->error() == 0) return file;
    failure = entryFileFailure(path, file->error());
    return nullptr;
}

// The entry's answer, read back from the file it was written to (never from
// whatever the name may lead to now); the reason when it is too large.
std::string readBack(const platform::ExclusiveFile& file, const std::string& path, int& status) {
    std::string text;
    const int error = file.read(text, kEntryTextLimit);
    if (error == 0) return text;
    status = -1;
    return entryFileFailure(path, error);
}

}  // namespace

void runBatchDevice(const CommandRegistry& registry, std::size_t index, const CCmdOption& mainRecord,
                    BatchResults& results) {
    auto start = Clock::now();
    CCmdOption record;
    std::vector<std::string> words;
    record.jsonMode = true;
    std::unique_ptr<platform::ExclusiveFile> entryFile;
    std::unique_ptr<BoundResultFile> binding;
    if (!mainRecord.resultFile.empty()) {
        record.resultFile = mainRecord.resultFile + "." + std::to_string(index);
        entryFile = makeEntryFile(record.resultFile, results.capturedResults[index]);
        if (!entryFile) return;  // an "error" entry, its data the reason
        binding = std::make_unique<BoundResultFile>(record.resultFile, *entryFile);
    }
    bool accepted = false;
    try {
        // The entry's own record decides how its input errors are reported.
        ParsingOptionsScope reporting(record);
        accepted = readJsonValue(mainRecord.batchEntries[index], record, words) != -1;
    } catch (const std::exception&) {
    }
    // A rejected entry keeps its "error" status; its file goes with it.
    if (!accepted) return;
    CommandContext::instance().initialize(record, words);
    results.statuses[index] = runCommand(registry, record, words, false);
    results.elapsedSeconds[index] = secondsSince(start);
    if (entryFile && !CommandContext::instance().resultFileUnwritten) {
        results.capturedResults[index] = readBack(*entryFile, record.resultFile, results.statuses[index]);
    }
}

int runBatch(const CommandRegistry& registry, CCmdOption& record) {
    auto start = Clock::now();
    const std::size_t count = record.batchEntries.size();
    BatchResults results{std::vector<int>(count, -1), std::vector<double>(count, 0.0),
                         std::vector<std::string>(count)};
    std::vector<std::thread> workers;
    workers.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        try {
            workers.emplace_back(runBatchDevice, std::cref(registry), i, std::cref(record), std::ref(results));
        } catch (const std::system_error&) {
            break;  // entries without a worker keep their "error" status
        }
    }
    for (std::thread& worker : workers) worker.join();
    double total = secondsSince(start);
    // Released once, now that no worker uses the client libraries any more.
    pelk::releaseClientLogSettings();

    Json::StreamWriterBuilder writer;
    writer["indentation"] = "  ";
    // The entries' answers hold outside text: made valid UTF-8 as every document vantrel writes.
    std::string text = Json::writeString(writer, withValidUtf8(buildReport(record, results, total)));
    if (!record.resultFile.empty()) {
        // The report carries every entry's answer.
        const int error = platform::writeOwnerOnlyFile(record.resultFile.c_str(), text);
        if (error != 0) {
            std::cerr << CMessageCatalog::format(CatalogCode::UnableToOpenOutputFile, record.resultFile,
                                                 std::int32_t{error})
                      << "\n";
            std::cout << text << "\n" << std::flush;
            return -1;
        }
        // Written where standard output goes (-jo /dev/stdout, > OUT), the
        // report is there once: printed as well, OUT would hold two.
        if (platform::standardOutputReaches(record.resultFile.c_str())) return 0;
    }
    std::cout << text << "\n" << std::flush;
    return 0;
}

}  // namespace vantrel
