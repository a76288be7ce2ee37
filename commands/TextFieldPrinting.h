// One property per line in text output, leaving out values that carry no
// information (the column and list forms are in system/TextOutput.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

// Prints the label padded to `width`, ": " and the trimmed value, unless the
// value is empty or "unknown" (any case); `force` prints it always.
void printField(const std::string& label, int width, std::string value, bool force);

// printField of a value the instance may lack: nothing for an empty value,
// nothing for "N/A" unless `verbose`.
void printFieldIfAvailable(const std::string& label, int width, const std::string& value, bool verbose);

// A count row: the label left-justified to `width`, ": " and the count in
// decimal (never as a negative number); "N/A" for an absent count with
// `verbose`, else nothing.
void printUintField(const std::string& label, int width, const std::optional<std::uint64_t>& value, bool verbose);

}  // namespace vantrel
