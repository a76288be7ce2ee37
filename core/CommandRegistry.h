// The command words the program answers and the handler behind each. Every
// command library adds its rows when the program starts; the routing looks a
// word up here, so no lower layer names a handler of a higher one.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace vantrel {

// Text mode: a person at the console; JSON mode: the management agent (-ji, -jdo).
enum class CommandMode { text, json };

// Reads what it needs from the thread's CommandContext; 0 on success, else the
// failure's result after the handler reported it.
using CommandHandler = int (*)();

// The help of the context's command words from `position` on; 0, or -1 when
// the word there is not one help knows.
using HelpHandler = int (*)(std::size_t position);

struct CommandRow {
    // One word, or a word and its sub-word ("textredirection connect").
    std::string_view word;
    CommandMode mode;
    CommandHandler handler;
};

class CommandRegistry {
public:
    // The word of the row that serves every word without a row of its own:
    // the walk along the target path (-t).
    static constexpr std::string_view kTargetPath = "";

    // A later row of the same word and mode replaces the earlier one.
    void add(const CommandRow& row);
    void setHelp(HelpHandler help) { help_ = help; }

    // The handler of `word` in `mode`; null when no library registered one.
    CommandHandler find(std::string_view word, CommandMode mode) const;

    // Runs the handler of `word` in `mode`. A word without a row reports
    // "Function not supported." (4112) and gives -1.
    int run(std::string_view word, CommandMode mode) const;

    // Runs the registered help and gives its result; without one, reports as
    // for a word without a row.
    int help(std::size_t position) const;

private:
    std::map<std::pair<std::string, CommandMode>, CommandHandler> rows_;
    HelpHandler help_ = nullptr;
};

}  // namespace vantrel
