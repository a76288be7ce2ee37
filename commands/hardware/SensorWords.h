// The words of the sensor target's commands and what they become: threshold
// words, delivery modes, whole 32-bit numbers, the alert filter query and the
// address the managed system is to push alerts to.
#pragma once

#include "core/CmdOption.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

// lnc unc lc uc lf uf (exact) -> the threshold property the word writes.
std::optional<std::string> thresholdPropertyFor(const std::string& word);

// push pushack pushbatch pull (exact) -> the delivery mode number 0..3.
std::optional<std::uint32_t> deliveryModeFor(const std::string& word);

// The whole word as a signed decimal within the 32-bit range.
std::optional<std::int32_t> parseWholeInt32(const std::string& word);

// The WQL filter on the alerts of one system. Both names are quoted; a quote
// or backslash inside a name is escaped, so a name cannot end the literal
// and change what the filter selects.
std::string alertIndicationQuery(const std::string& systemCreationClassName, const std::string& systemName);

// Where this program's event listener receives alerts for `host`: the HTTP
// listener port of -l when given, else the listener's default (8080), on the
// path "/eventsink".
std::string eventSinkAddress(const CCmdOption& options, const std::string& host);

}  // namespace vantrel
