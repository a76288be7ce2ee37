// What the redirection command words share: the instance number a user types,
// the check of an agent's instance against the enabled access points, and a
// nested run of a redirection target on one instance.
#pragma once

#include "core/CmdOption.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vantrel {

// `text` as an instance number below `count`; -1 when it is no such number.
std::int32_t parseInstanceNumber(const std::string& text, std::int64_t count);

// Whether `instance` names one of `enabled` (positions of enabled access
// points); reports why not, naming the redirection `kind` ("USB", "Text").
bool checkEnabledInstance(const std::vector<std::int32_t>& enabled, const std::string& instance,
                          const std::string& kind);

// Runs `words` on <targetWord>[<instance>] as a JSON command of its own; its result.
int runNestedRedirection(CCmdOption options, const std::string& targetWord, const std::string& instance,
                         const std::vector<std::string>& words);

// The agent's disconnect: disables <targetWord>[<instance>] when `instance`
// is one of the enabled access points that `enabledStates` lists (one flag
// per access point, in enumeration order); reports why not otherwise.
int disableEnabledInstance(const CCmdOption& options, const std::string& targetWord, const std::string& kind,
                           const std::string& instance, const std::function<std::vector<bool>()>& enabledStates);

}  // namespace vantrel
