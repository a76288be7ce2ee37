// The record data of a log entry.
#include "commands/system/LogEntryRecordData.h"

#include "commands/system/PlatformMessageText.h"

#include <exception>

namespace vantrel {

// Cuts record data at its tabs and looks up the platform message that the third field names.
// recordDataValue relies on empty fields being kept: "a", two tabs and "b" give "a", "" and "b",
// so "b" is still the third field.
std::vector<std::string> splitRecordData(const std::string& recordData)
{
    std::vector<std::string> fields;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type tab = recordData.find('\t', start);
        if (tab == std::string::npos) {
            fields.push_back(recordData.substr(start));
            return fields;
        }
        fields.push_back(recordData.substr(start, tab - start));
        start = tab + 1;
    }
}

std::string recordDataValue(const std::optional<std::string>& recordData)
{
    const std::string kNotAvailable = "N/A";
    if (!recordData || *recordData == kNotAvailable) {
        return kNotAvailable;
    }
    try {
        const std::vector<std::string> fields = splitRecordData(*recordData);
        // The size test must come first, as fields[2] exists only with three or more fields.
        if (fields.size() < 3 || fields[2].find("PLAT") == std::string::npos) {
            return kNotAvailable;
        }
        std::string text = platformMessageText(fields[2]);
        // An empty lookup result is shown as "N/A".
        return text.empty() ? kNotAvailable : text;
    } catch (const std::exception&) {
        return kNotAvailable;
    }
}

}  // namespace vantrel
