// The root's path step and its commands.
#include "commands/RootJsonIo.h"

#include "commands/EnumerateAll.h"
#include "commands/MemoisedReads.h"
#include "commands/TargetTable.h"
#include "commands/TextOutput.h"
#include "core/SecretWords.h"
#include "core/CommandContext.h"
#include "core/Logger.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "core/TargetVocabulary.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

namespace {

// "show" and "power status" only read, so the records and the owners they
// ask share one answer to each request (the power join checks its
// associations against the systems the target was found among, not against
// a listing of its own); every other word may wait for a change and reads
// afresh.
bool readsOnly(const std::vector<std::string>& words)
{
    if (words.empty()) {
        return false;
    }
    return equalsIgnoreCase(words[0], "show") ||
           (words.size() == 2 && equalsIgnoreCase(words[0], "power") && equalsIgnoreCase(words[1], "status"));
}

}  // namespace

int CRootJsonIo::execute()
{
    CommandContext& context = CommandContext::current();
    CCmdOption& options = context.getOptions();
    std::optional<MemoisedReads> reads;
    if (readsOnly(context.words)) {
        reads.emplace(context);
    }
    pelk::IClient& connection = context.getConnection();
    CLogger::instance().info("DASH Target: " + options.host + " execute request arrived " +
                             quotedWordsForLog(context.words));
    if (context.targetIndex >= options.targets.size()) {
        return executeThis();
    }
    const std::uint64_t wordIndex = context.targetIndex;
    const std::string word = options.targets[wordIndex];
    const PathWord pathWord = readPathWord(word);
    if (!pathWord.validInstance()) {
        return reportFailure(CMessageCatalog::format(CatalogCode::InvalidInstanceNumberIn, word));
    }
    const TargetRow* row = findTargetRow(pathWord.type);
    if (row == nullptr || row->open == nullptr) {
        return reportFailure(CMessageCatalog::format(CatalogCode::InvalidTargetPathAt, word));
    }
    const TargetStep step{connection, options, pathWord.instance, wordIndex,
                          CMessageCatalog::format(CatalogCode::NoMatchingInstanceIn, word)};
    return row->open(step);
}

int CRootJsonIo::executeThis()
{
    const CommandContext& context = CommandContext::current();
    CLogger::instance().info("DASH executeThis request arrived" + quotedWordsForLog(context.words));
    const std::vector<std::string>& words = context.words;
    if (words.empty()) {
        return reportFailure("Invalid Command");
    }
    if (words[0] == "show") {
        return reportFailure("Invalid Command");
    }
    if (words[0] != "enumerate") {
        return reportFailure(CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]));
    }
    if (words.size() < 2) {
        reportError(-1, "enumerate needs to be followed by the target. Example: enumerate computersystem");
        return -1;
    }
    if (words[1] == "all") {
        return enumerateAllTargets();
    }
    const TargetRow* row = findTargetRow(lookupTargetType(words[1]));
    if (row == nullptr || row->enumerate == nullptr) {
        return reportFailure(CMessageCatalog::format(CatalogCode::InvalidEnumerateRequest, words[1]));
    }
    MemoisedReads reads(CommandContext::current());
    return row->enumerate(row->type);
}

}  // namespace vantrel
