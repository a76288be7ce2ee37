/*
 * Maps a word and mode to a handler in an ordered map; run() and help() fall back to the
 * not-supported report when nothing is registered.
 */
#include "core/CommandRegistry.h"

#include "core/OutputResult.h"

namespace vantrel {

void CommandRegistry::add(const CommandRow& row)
{
    // The key owns a copy of the word, so the row's text need not outlive this call.
    rows_[{std::string(row.word), row.mode}] = row.handler;
}

CommandHandler CommandRegistry::find(std::string_view word, CommandMode mode) const
{
    const auto found = rows_.find(std::make_pair(std::string(word), mode));
    return found == rows_.end() ? nullptr : found->second;
}

int CommandRegistry::run(std::string_view word, CommandMode mode) const
{
    const CommandHandler handler = find(word, mode);
    return handler != nullptr ? handler() : reportNotSupported();
}

int CommandRegistry::help(std::size_t position) const
{
    if (help_ == nullptr) {
        return reportNotSupported();
    }
    return help_(position);
}

}  // namespace vantrel
