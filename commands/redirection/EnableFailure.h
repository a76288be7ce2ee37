// The heading of a failed text or USB redirection enable: one whose outcome
// is not known says which state that is and how to see it.
#pragma once

#include "cim/core/ChangeAccount.h"

#include <cstdint>
#include <exception>
#include <string>

namespace vantrel {

// `heading` as it is, or, for an enable whose outcome is not known, with
// " - <which state is not known>; see it with '-t <target>[N] show'" put
// before the line ends that close it; for an enable whose job had not ended,
// " - its job had not ended; it is asked off; see it with ...".
std::string enableFailureHeading(const std::string& heading, const std::exception& error, const std::string& target,
                                 std::int32_t instance);

// After a signal, which ends the command without a word of its own: each
// undo in `account` that did not go through, as "Error: Disabling <class> -
// it is left enabled" (refused) or "- its state is not known" (its reply or
// its job lost, or its job not ended), with how to see
// it ('-t <target>[N] show') and its reason.
void reportFailedUndos(const pelk::ChangeAccount& account, const std::string& target, std::int32_t instance);

// After an enable that failed with `error`: when its job had not ended (and
// was asked off), the undos of `account` that did not go through, as
// reportFailedUndos says them; nothing otherwise.
void reportUndosAfterRunningJob(const std::exception& error, const pelk::ChangeAccount& account,
                                const std::string& target, std::int32_t instance);

}  // namespace vantrel
