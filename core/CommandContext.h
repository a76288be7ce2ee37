// Per-thread state of the running command: its options, command words, position
// in the target path and the connection made on first use.
#pragma once

#include "core/CmdOption.h"

#include <json/value.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pelk {
class IClient;
}

namespace vantrel {

class CommandContext {
public:
    using ProgressCallback = std::function<void(const std::string& step, const std::string& detail,
                                                std::int32_t stepNumber, std::int32_t stepCount,
                                                const char* level)>;

    // The calling thread's context, created on first use and destroyed at thread exit.
    static CommandContext& instance();
    // The calling thread's context of the running command. Throws std::runtime_error
    // ("CommandContext is not initialized. Call initialize() first.") when no command
    // has initialised it.
    static CommandContext& current();

    CommandContext(const CommandContext&) = delete;
    CommandContext& operator=(const CommandContext&) = delete;
    ~CommandContext();

    // Stores a private copy of `options` and the words; the connection is kept.
    void initialize(const CCmdOption& options, const std::vector<std::string>& words);
    // Ends the command: drops the connection, options and words; shellMode stays.
    void reset();

    // The command's connection, made on first use; a failure leaves none so the
    // next call tries again. While `connectionView` is set, that client instead.
    pelk::IClient& getConnection();
    // Throws std::runtime_error when the context is not initialised or has no options.
    CCmdOption& getOptions();
    std::uint64_t getTargetIndex() const;
    // The options whose flags decide how results are reported: the record being
    // parsed while the parser runs, else getOptions().
    const CCmdOption& optionsForReporting();
    // Tells the installed observer about a step; an observer's exception is dropped.
    void notifyProgress(const std::string& step, const std::string& detail,
                        std::int32_t stepNumber, std::int32_t stepCount);

    bool initialized = false;
    std::unique_ptr<pelk::IClient> connection;
    // A client over `connection` that a scope of the command layer hands out
    // in its place for a while (a memo of reads); not owned, cleared by reset().
    pelk::IClient* connectionView = nullptr;
    std::unique_ptr<CCmdOption> options;
    std::vector<std::string> words;
    std::uint64_t targetIndex = 0;
    bool shellMode = false;
    bool verbose = false;
    std::int64_t instanceCount = 0;
    ProgressCallback progressCallback;
    // The documents this command has written to its result file, and that file.
    std::vector<Json::Value> resultDocuments;
    std::string resultDocumentsFile;
    // A document could not be written to the result file: the run failed,
    // whatever the command itself gave. Kept past reset(), for the caller
    // that ran the command; the next initialize() clears it.
    bool resultFileUnwritten = false;
    // Every document this thread has written (counted by writeJson, never
    // reset): a JSON-mode command whose count did not move answered nothing.
    std::uint64_t documentsWritten = 0;
    // Set by the parser (ParsingOptionsScope) for the record it is filling.
    const CCmdOption* parsingOptions = nullptr;

private:
    CommandContext();
    void requireInitialized() const;
};

// Makes the record being parsed the one that decides how results are reported,
// for as long as the scope lives.
class ParsingOptionsScope {
public:
    explicit ParsingOptionsScope(const CCmdOption& record);
    ~ParsingOptionsScope();
    ParsingOptionsScope(const ParsingOptionsScope&) = delete;
    ParsingOptionsScope& operator=(const ParsingOptionsScope&) = delete;

private:
    const CCmdOption* previous_;
};

// Makes the client connection of a command from its options (a later layer
// supplies it; the default reports that no client is built in).
std::unique_ptr<pelk::IClient> getClientConnection(CCmdOption& options);

}  // namespace vantrel
