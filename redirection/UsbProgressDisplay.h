// The progress line of an installation served from a redirected device:
// percent, MB done and a 40-character bar, redrawn in place on standard error.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace vantrel {

// "[====    ]": round(fraction x 40) characters, at least one above 0.
std::string progressBarText(double fraction);
// "\r%5.2f%% [%5.2f MB] " and the bar.
std::string transferProgressText(double fraction, std::uint64_t doneBytes);
// The bytes shown while reading: never past 98 % of the total.
std::uint64_t shownReadBytes(std::uint64_t bytesRead, std::uint64_t totalBytes);

}  // namespace vantrel
