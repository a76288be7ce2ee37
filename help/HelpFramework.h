// The shared shape and layout of every help text: section lists, word tables,
// the six printers they are written with, and the rule that picks a sub-word.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

// Heading to lines, printed in byte order of the headings (upper case first).
using HelpSections = std::map<std::string, std::vector<std::string>>;
// Word to its one-line description, printed in byte order of the words.
using HelpTable = std::map<std::string, std::string>;
using HelpWords = std::vector<std::string>;

// Builders that keep the first entry of a repeated key, whatever the
// standard library does with duplicates in a range insert.
HelpSections makeSections(std::initializer_list<std::pair<std::string, std::vector<std::string>>> list);
HelpTable makeTable(std::initializer_list<std::pair<std::string, std::string>> rows);
// Adds rows that are not yet in the table (the first row of a word stays).
void addRows(HelpTable& table, const std::vector<std::pair<std::string, std::string>>& rows);

// Where help goes: standard output, or standard error while the command
// answers in JSON, whose standard output carries nothing but the documents.
std::ostream& helpStream();

// The help stream, one flushed line at a time: heading and ":", then each
// line behind one tab.
void printSections(const HelpSections& sections);
// The same layout on standard error (the "Error" section of a target help).
void printSectionsToStderr(const HelpSections& sections);
void printLine(const std::string& text);
void printNote(const std::string& text);
// "Allowed commands" with the single line "show".
void printAllowedCommands();
// Aligned rows of a table (words padded to the longest plus two), each row
// indented by the given depth of double tabs, then one empty line.
void printDescriptions(const HelpTable& table, unsigned depth);

// One section list with one heading, printed at once.
void printSection(const std::string& heading, std::vector<std::string> lines);
void printUsageSection(std::vector<std::string> lines);
void printExampleSection(std::vector<std::string> lines);

// The sub-word rule shared by the per-command printers of the targets: the
// allowed list when no word is left or the word is "help", the word's
// description and its usage when the table knows it, else the "Error"
// section on standard error and the allowed list.
struct SubWordHelp {
    HelpTable table;
    void (*allowed)();
    // Prints what follows the description line of a known word.
    void (*usage)(const HelpWords& words, std::size_t index);
};
void runSubWordRule(const SubWordHelp& help, const HelpWords& words, std::size_t index);

// The usage of a word whose only usage line is the word itself.
void printWordUsage(const HelpWords& words, std::size_t index);

// Text "Invalid help command" under "Error", on standard error.
void printInvalidHelpCommand();
// Notes on this thread that a help printer answered a word it does not know,
// so that the help command fails; takeInvalidHelpWord gives the note and clears it.
void noteInvalidHelpWord();
bool takeInvalidHelpWord();

}  // namespace vantrel
