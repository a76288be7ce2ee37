// What a log entry's record data says in words: the data is a row of
// tab-separated fields, and a third field naming a platform message ("PLAT")
// is shown with that message's text.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// The fields between the tabs, in order; empty fields (between two tabs, or
// after a final tab) count. A text without a tab is one field.
std::vector<std::string> splitRecordData(const std::string& recordData);

// The platform message text of the record data's third field when that
// field contains "PLAT" (case-sensitive) and the registry knows it; "N/A"
// otherwise, also for absent data and for a failure while reading it.
std::string recordDataValue(const std::optional<std::string>& recordData);

}  // namespace vantrel
