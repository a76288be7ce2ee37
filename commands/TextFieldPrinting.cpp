// A label and value line of the text printers.
#include "commands/TextFieldPrinting.h"

#include "commands/TextOutput.h"

#include <algorithm>
#include <iostream>
#include <locale>

namespace vantrel {

namespace {

// Blank or empty text makes `first` the end and `last` the beginning. The comparison turns that
// crossed range into an empty string, because building a string from it would be undefined.
std::string trimmed(const std::string& text)
{
    const std::locale locale;
    const auto isSpace = [&](char c) { return std::isspace(c, locale); };
    const auto first = std::find_if_not(text.begin(), text.end(), isSpace);
    const auto last = std::find_if_not(text.rbegin(), text.rend(), isSpace).base();
    return first < last ? std::string(first, last) : std::string();
}

}  // namespace

void printField(const std::string& label, int width, std::string value, bool force)
{
    // Trimming comes before the test, so "  " counts as empty and " Unknown " as unknown.
    value = trimmed(value);
    if (!force && (value.empty() || equalsIgnoreCase(value, "unknown"))) {
        return;
    }
    std::cout << padRight(label, width) << ": " << value << "\n";
}

void printFieldIfAvailable(const std::string& label, int width, const std::string& value, bool verbose)
{
    // This test sees the untrimmed value and matches "N/A" exactly. An empty value is dropped even
    // with `verbose`, while "unknown" gets through then, since `verbose` becomes `force`.
    if (value.empty() || (!verbose && value == "N/A")) {
        return;
    }
    printField(label, width, value, verbose);
}

void printUintField(const std::string& label, int width, const std::optional<std::uint64_t>& value, bool verbose)
{
    if (!value && !verbose) {
        return;
    }
    // The width applies only to the label, the next thing written, and a longer label is not cut,
    // unlike with padRight.
    std::cout << std::left;
    std::cout.width(width);
    std::cout << label << ": ";
    if (value) {
        std::cout << *value;
    } else {
        std::cout << "N/A";
    }
    std::cout << std::endl;
}

}  // namespace vantrel
