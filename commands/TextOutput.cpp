// Text rows and word helpers of the command targets.
#include "commands/TextOutput.h"

#include "core/CommandContext.h"
#include "core/MessageCatalog.h"

#include <algorithm>
#include <iostream>
#include <iterator>
#include <locale>

namespace vantrel {

namespace {

// Answers false while the context is not initialized or has no options, so list printing then
// takes the filtered form.
bool isVerboseCommand()
{
    CommandContext& context = CommandContext::instance();
    return context.initialized && context.options && context.options->verbose;
}

// The text without the global locale's white space at either end.
std::string trimSpace(const std::string& text)
{
    const std::locale locale;
    const auto isSpace = [&](char c) { return std::isspace(c, locale); };
    const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    // The backward search stops at `first`, so `last` can never lie before it. For a text of
    // blanks only, both are the end of the text and the result is an empty string.
    const auto last = std::find_if_not(text.rbegin(), std::make_reverse_iterator(first), isSpace).base();
    return std::string(first, last);
}

}  // namespace

// A present but empty text stays empty here. The row printers treat it differently from "N/A", so
// the two must not be mixed up.
std::string valueOrNA(const std::optional<std::string>& value) { return value ? *value : "N/A"; }

void printProperties(const std::vector<LabelValue>& rows, int width, bool showAll)
{
    for (const auto& [label, value] : rows) {
        if (!showAll && (value.empty() || value == "N/A")) {
            continue;
        }
        // The stream drops its width after one output, so it is set again for each row and pads
        // only the label. The left adjustment stays on the stream afterwards.
        std::cout << std::left;
        std::cout.width(width);
        std::cout << label << ": " << (value.empty() ? "N/A" : value) << std::endl;
    }
}

void printListProperty(const std::string& label, int width, bool hasList, const std::vector<std::string>& items,
                       bool showAll)
{
    // An empty list that is present also goes this way and, unless the command is verbose, prints
    // nothing. printFieldList takes verbosity from the command context, not from `showAll`.
    if (hasList) {
        printFieldList(label, width, items);
        return;
    }
    if (showAll) {
        std::cout << std::left;
        std::cout.width(width);
        std::cout << label << ": N/A" << std::endl;
    }
}

void printFieldList(const std::string& label, int width, const std::vector<std::string>& items)
{
    const bool verbose = isVerboseCommand();
    std::vector<std::string> shown;
    if (verbose) {
        shown = items;
    } else {
        // The filter works on trimmed copies, so {" OK ", "Unknown", ""} leaves just "OK". The
        // caller's list is untouched.
        for (const std::string& item : items) {
            std::string value = trimSpace(item);
            if (!value.empty() && !equalsIgnoreCase(value, "unknown")) {
                shown.push_back(std::move(value));
            }
        }
        // This must come before the label is written, or a list with nothing to show would leave a
        // bare label.
        if (shown.empty()) {
            return;
        }
    }
    // The head's own length sets the indent of later lines: a width of 20 gives 20 label
    // characters plus ": ", so they start after 22 blanks.
    const std::string head = padRight(label, width) + ": ";
    std::cout << head;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        // The separator goes before every item but the first, so no comma trails the last one.
        if (i > 0) {
            std::cout << ",\n" << std::string(head.size(), ' ');
        }
        std::cout << shown[i];
    }
    std::cout << std::endl;
}

std::string padRight(const std::string& text, int width)
{
    // A negative width must not reach the cast below, where it would become a huge size.
    if (width <= 0) {
        return text;
    }
    std::string padded = text;
    // One resize both pads and cuts: "Name" at width 6 gains two blanks, "Battery" at width 4
    // becomes "Batt".
    padded.resize(static_cast<std::size_t>(width), ' ');
    return padded;
}

bool equalsIgnoreCase(const std::string& text, const std::string& word)
{
    // Equal sizes also keep `word[i]` in range in the loop below.
    if (text.size() != word.size()) {
        return false;
    }
    // The temporary locale is a copy of the global one, which goes on holding the facet, so the
    // reference outlives the temporary.
    const auto& ctype = std::use_facet<std::ctype<char>>(std::locale());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (ctype.toupper(text[i]) != ctype.toupper(word[i])) {
            return false;
        }
    }
    return true;
}

std::string toLowerCopy(const std::string& text)
{
    const auto& ctype = std::use_facet<std::ctype<char>>(std::locale());
    std::string lowered;
    lowered.reserve(text.size());
    // Characters are converted one by one, so the result has the length of the input and
    // multi-byte characters are not treated as units.
    for (char c : text) {
        lowered.push_back(ctype.tolower(c));
    }
    return lowered;
}

std::string formatInvalidValue(const char* kind, const std::string& value)
{
    const CMessageCatalog& catalog = CMessageCatalog::instance();
    if (const std::string* format = catalog.findFormat(CatalogCode::InvalidValue)) {
        // The catalog's format is copied first because the placeholders are replaced in place. The
        // kind goes in before the value, so the format must name them in that order.
        std::string text = *format;
        replacePlaceholder(text, kind);
        replacePlaceholder(text, value);
        return text;
    }
    // Without a format the plain status text is the answer, naming neither kind nor value. If that
    // is absent too, the result is an empty string.
    const std::string* status = catalog.findStatus(CatalogCode::InvalidValue);
    return status != nullptr ? *status : std::string();
}

// The kind is inserted as written, so its letter case is part of the message.
std::string formatInvalidPowerCommand(const std::string& value) { return formatInvalidValue("Power Command", value); }

std::string formatInvalidBootConfigCommand(const std::string& value)
{
    return formatInvalidValue("bootconfig command", value);
}

std::string formatInvalidUserCommand(const std::string& value) { return formatInvalidValue("user command", value); }

std::string formatInvalidOpaqueDataCommand(const std::string& value)
{
    return formatInvalidValue("Opaquemanagementdata command", value);
}

}  // namespace vantrel
