// The text-mode look of the command targets: aligned label and value rows,
// list rows, "N/A" for absent values, and case-insensitive command words.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

using LabelValue = std::pair<std::string, std::string>;

// The text, also an empty one; "N/A" when absent.
std::string valueOrNA(const std::optional<std::string>& value);

// One line per row: the label left-justified to `width` (never cut), ": " and
// the value ("N/A" for an empty one). Without `showAll`, rows whose value is
// empty or exactly "N/A" are left out. Standard output stays left-justified.
void printProperties(const std::vector<LabelValue>& rows, int width, bool showAll);

// A list row through printFieldList when `hasList`; otherwise "label: N/A"
// with `showAll`, else nothing.
void printListProperty(const std::string& label, int width, bool hasList, const std::vector<std::string>& items,
                       bool showAll);

// The label padded to `width`, ": ", then the items joined by "," and a line
// break, each continuation aligned under the first item; a final line end.
// Unless the thread's command is verbose, items lose the locale's white space
// at both ends, empty and "unknown" (any case) items are dropped, and nothing
// is printed when none is left. A verbose command prints the items unchanged,
// and the label line alone for an empty list.
void printFieldList(const std::string& label, int width, const std::vector<std::string>& items);

// The text resized to `width` characters (blanks added, a longer text cut);
// unchanged for a width of 0 or less.
std::string padRight(const std::string& text, int width);

// Equal length and equal characters after upper-casing through the global locale.
bool equalsIgnoreCase(const std::string& text, const std::string& word);

// The text lower-cased through the global locale.
std::string toLowerCopy(const std::string& text);

// "Invalid <kind> '<value>'".
std::string formatInvalidValue(const char* kind, const std::string& value);
std::string formatInvalidPowerCommand(const std::string& value);
std::string formatInvalidBootConfigCommand(const std::string& value);
std::string formatInvalidUserCommand(const std::string& value);
std::string formatInvalidOpaqueDataCommand(const std::string& value);

}  // namespace vantrel
