// The heading of a failed text or USB redirection enable, and the words of
// an undo of such a start that did not go through: the start's account
// (cim/core/ChangeAccount.h) says which element each speaks of, in the words
// of cim/core/ChangeWords.h.
#pragma once

#include "cim/core/ChangeAccount.h"

#include <cstdint>
#include <exception>
#include <string>

namespace vantrel {

// `heading` as it is, or, for an enable whose outcome is not known, with
// " - <which state is not known>; see it with '<how>'" put before the line
// ends that close it (them: the state not known, and a service the start
// enabled before it); for an enable whose job's end was not seen (not
// ended, not named, not read: pelk::EJobEndNotSeen), once its undo has run,
// " - its job had not ended; <what the undo asked off> is asked off; see it
// with '<how>'". What is said comes from `account`, the start's.
std::string enableFailureHeading(const std::string& heading, const std::exception& error, std::int32_t instance,
                                 const pelk::ChangeAccount* account = pelk::ChangeAccount::current());

// The heading of a failed `activate`: enableFailureHeading of "Activating
// Session", with "Error: " before it in text mode, as every failure line
// there begins. JSON answers keep "Activating Session".
std::string activateFailureHeading(const std::exception& error, std::int32_t instance);

// Whether the last change request of `account` that went out (an undo
// aside) was to the element of class `elementClass` and was not made: the
// element a failed enable's heading names.
bool enableFailedAt(const pelk::ChangeAccount* account, const std::string& elementClass);

// After a signal, which ends the command without a word of its own: the undo
// in `account` that did not go through (pelk::failedUndo), once, with its
// reason (text mode: on a Reason line; JSON: the answer's VerboseMessage).
void reportFailedUndos(const pelk::ChangeAccount& account, std::int32_t instance);

// After an enable that failed with `error`: when its job's end was not seen
// (and it was asked off), the undo of `account` that did not go through, as
// reportFailedUndos says it; nothing otherwise.
void reportUndosAfterRunningJob(const std::exception& error, const pelk::ChangeAccount& account,
                                std::int32_t instance);

}  // namespace vantrel
