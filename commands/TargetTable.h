// The one table of target words: every target of a path (-t) or of
// "enumerate <word>" is one row here, with its vocabulary, its help and the
// steps of the command tree. Installing the table hands the vocabulary to the
// core's lookups and the help printers to the help dispatcher.
#pragma once

#include "commands/TargetStep.h"
#include "core/TargetVocabulary.h"
#include "help/Help.h"

#include <span>
#include <string_view>

namespace vantrel {

// Lists every instance of the row's type from the thread's command; 0 when the
// records were written, -1 otherwise.
using EnumerateHandler = int (*)(TargetType type);

// Explains words[index] of a help request for the row's target.
using TargetHelpPrinter = void (*)(const HelpWords& words, std::size_t index);

struct TargetRow {
    // Row n has type n.
    TargetType type;
    TargetWord vocabulary;
    std::string_view helpDescription;
    TargetHelpPrinter help;
    // Null while the target's command class is not built: the root then
    // answers the word as a path it cannot open (10001).
    TargetHandler open;
    // Null while no enumerate handler is built: "enumerate <word>" is then a
    // request the root cannot enumerate (10002).
    EnumerateHandler enumerate;
    // A path ending in this target without a command word is answered with
    // "Invalid Command" in text mode too, not with the target's help.
    bool refusesMissingWord = false;
};

// Every row, in type order.
std::span<const TargetRow> targetTable();

// The row of a type; null outside the table.
const TargetRow* findTargetRow(TargetType type);

// Hands the words to the core's lookups and the printers to the help
// dispatcher. Safe to repeat; done before the first command runs.
void installTargetTable();

// How one path word ("fan[2]") reads: its instance index and its type.
struct PathWord {
    std::int32_t instance;
    TargetType type;
    bool validInstance() const { return instance != kInvalidInstanceIndex; }
    bool knownTarget() const { return type != kUnknownTargetType; }
};
PathWord readPathWord(std::string_view word);

}  // namespace vantrel
