/*
 * Keeps one context per thread, so commands on different threads never share options, words or a
 * connection. A command runs between initialize() and reset(), and the checked getters throw
 * outside that span. The connection is made lazily from the stored options, and
 * ParsingOptionsScope redirects reporting while a record is still being filled.
 */
#include "core/CommandContext.h"

#include "wsman/IClient.h"

#include <stdexcept>

namespace vantrel {

namespace {

const char* const kNotInitialized = "CommandContext is not initialized. Call initialize() first.";

}  // namespace

CommandContext::CommandContext() = default;
CommandContext::~CommandContext() = default;

CommandContext& CommandContext::instance() {
    thread_local CommandContext context;
    return context;
}

// Unlike instance(), this refuses a context that no command has initialised, so callers cannot
// read leftover defaults as options.
CommandContext& CommandContext::current() {
    CommandContext& context = instance();
    context.requireInitialized();
    return context;
}

void CommandContext::requireInitialized() const {
    if (!initialized) throw std::runtime_error(kNotInitialized);
}

void CommandContext::initialize(const CCmdOption& newOptions, const std::vector<std::string>& newWords) {
    options = std::make_unique<CCmdOption>(newOptions);
    words = newWords;
    initialized = true;
    resultDocuments.clear();
    resultDocumentsFile.clear();
    resultFileUnwritten = false;
}

void CommandContext::reset() {
    initialized = false;
    // The view is not owned and may refer to the connection, so it is cleared before that is
    // destroyed.
    connectionView = nullptr;
    connection.reset();
    options.reset();
    words.clear();
    targetIndex = 0;
    verbose = false;
    instanceCount = 0;
    progressCallback = nullptr;
    resultDocuments.clear();
    resultDocumentsFile.clear();
}

pelk::IClient& CommandContext::getConnection() {
    if (connectionView != nullptr) return *connectionView;
    // If making the client throws, the assignment never happens and the member stays empty, which
    // is what lets a later call retry.
    if (!connection) connection = getClientConnection(getOptions());
    return *connection;
}

CCmdOption& CommandContext::getOptions() {
    requireInitialized();
    if (!options) throw std::runtime_error("CommandContext options are null.");
    return *options;
}

const CCmdOption& CommandContext::optionsForReporting() {
    // Checked first because a parse error may need reporting before initialize() has run, when
    // getOptions() would throw.
    if (parsingOptions != nullptr) return *parsingOptions;
    return getOptions();
}

std::uint64_t CommandContext::getTargetIndex() const {
    requireInitialized();
    return targetIndex;
}

void CommandContext::notifyProgress(const std::string& step, const std::string& detail,
                                    std::int32_t stepNumber, std::int32_t stepCount) {
    if (!progressCallback) return;
    try {
        progressCallback(step, detail, stepNumber, stepCount, "info");
    } catch (...) {
        // An observer must not end the operation it watches.
    }
}

// Saving the earlier pointer lets scopes nest: an inner one hands reporting back to the outer
// record when it ends.
ParsingOptionsScope::ParsingOptionsScope(const CCmdOption& record)
    : previous_(CommandContext::instance().parsingOptions) {
    CommandContext::instance().parsingOptions = &record;
}

ParsingOptionsScope::~ParsingOptionsScope() { CommandContext::instance().parsingOptions = previous_; }

}  // namespace vantrel
