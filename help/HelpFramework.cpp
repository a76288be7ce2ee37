// Layout of the help texts: every printer writes whole lines and flushes each
// one, so standard output and standard error interleave in the order written.
#include "help/HelpFramework.h"

#include "core/CommandContext.h"
#include "core/OutputResult.h"

#include <algorithm>
#include <iostream>
#include <ostream>
#include <utility>

namespace vantrel {
namespace {

constexpr const char* kTwoTabs = "\t\t";

// The flush after each line costs speed but keeps the order right when error text on std::cerr
// follows help text on std::cout.
void writeLine(std::ostream& out, const std::string& text) {
    out << text << '\n';
    out.flush();
}

// A heading with no lines still prints, as the heading and its colon alone.
void writeSections(std::ostream& out, const HelpSections& sections) {
    for (const auto& [heading, lines] : sections) {
        writeLine(out, heading + ":");
        for (const auto& line : lines) {
            writeLine(out, "\t" + line);
        }
    }
}

}  // namespace

// The stream is chosen anew on each call, so it follows the state of the context at that moment.
// While parsingOptions is set, the choice goes through optionsForReporting even if the context is
// not yet initialised.
std::ostream& helpStream() {
    CommandContext& context = CommandContext::instance();
    // Before any command is read (no arguments at all) there is no JSON mode.
    if (context.parsingOptions == nullptr && (!context.initialized || !context.options)) return std::cout;
    return commentaryStream(context.optionsForReporting());
}

HelpSections makeSections(std::initializer_list<std::pair<std::string, std::vector<std::string>>> list) {
    HelpSections sections;
    for (const auto& entry : list) {
        // emplace leaves an existing heading untouched, which is what makes the first entry win;
        // assigning through operator[] would let the last one win.
        sections.emplace(entry.first, entry.second);
    }
    return sections;
}

HelpTable makeTable(std::initializer_list<std::pair<std::string, std::string>> rows) {
    HelpTable table;
    for (const auto& row : rows) {
        table.emplace(row.first, row.second);
    }
    return table;
}

// Rows already present win over new ones, so when two sources share a word the order of the
// addRows calls decides which text is shown.
void addRows(HelpTable& table, const std::vector<std::pair<std::string, std::string>>& rows) {
    for (const auto& row : rows) {
        table.emplace(row.first, row.second);
    }
}

void printSections(const HelpSections& sections) { writeSections(helpStream(), sections); }

void printSectionsToStderr(const HelpSections& sections) { writeSections(std::cerr, sections); }

void printLine(const std::string& text) { writeLine(helpStream(), text); }

void printNote(const std::string& text) { writeLine(helpStream(), "Note: " + text); }

void printAllowedCommands() { printSection("Allowed commands", {"show"}); }

void printDescriptions(const HelpTable& table, unsigned depth) {
    std::size_t width = 0;
    for (const auto& row : table) {
        width = std::max(width, row.first.size());
    }
    // The width is worked out per table. With "push" and "pushbatch" the longest word has 9
    // characters, so the width is 11 and "push" gets 7 spaces before its colon. An empty table
    // prints just the closing empty line.
    width += 2;

    // Every row, the first one too, at the same depth: an extra lead before
    // the first row of a nested table only pushed it out of its column.
    std::string indent;
    for (unsigned i = 0; i < depth; ++i) {
        indent += kTwoTabs;
    }

    std::ostream& out = helpStream();
    for (const auto& [word, description] : table) {
        std::string padded = word;
        // This can only lengthen the word, because the width is at least two more than the longest
        // one.
        padded.resize(width, ' ');
        out << indent << padded << ": " << description << '\n';
        out.flush();
    }
    writeLine(out, "");
}

void printSection(const std::string& heading, std::vector<std::string> lines) {
    HelpSections sections;
    sections.emplace(heading, std::move(lines));
    printSections(sections);
}

void printUsageSection(std::vector<std::string> lines) { printSection("Usage", std::move(lines)); }

void printExampleSection(std::vector<std::string> lines) { printSection("Example", std::move(lines)); }

namespace {
// One flag per thread. doHelp clears it before answering and reads it afterwards, so a note left
// by an earlier command cannot fail the next one.
thread_local bool invalidHelpWord = false;
}  // namespace

void noteInvalidHelpWord() { invalidHelpWord = true; }

// Reads and resets in one step: a second call with no new note between gives false.
bool takeInvalidHelpWord() { return std::exchange(invalidHelpWord, false); }

// The note matters as much as the text: the printers return nothing, so without it doHelp would
// report success for an unknown word.
void printInvalidHelpCommand() {
    printSectionsToStderr(makeSections({{"Error", {"Invalid help command"}}}));
    noteInvalidHelpWord();
}

void runSubWordRule(const SubWordHelp& help, const HelpWords& words, std::size_t index) {
    if (index >= words.size()) {
        help.allowed();
        return;
    }
    const std::string& word = words[index];
    // The table is searched before "help" is tested, so a table with a row named "help" would show
    // that row instead of the allowed list.
    if (auto row = help.table.find(word); row != help.table.end()) {
        printLine(row->second);
        help.usage(words, index);
        return;
    }
    if (word == "help") {
        help.allowed();
        return;
    }
    printInvalidHelpCommand();
    help.allowed();
}

// Needs index to be inside words; runSubWordRule has checked that before it calls a usage printer.
void printWordUsage(const HelpWords& words, std::size_t index) { printUsageSection({words[index]}); }

}  // namespace vantrel
