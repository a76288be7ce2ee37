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

// The text-mode heading of a failed `activate` of `target`: enableFailureHeading
// of "Activating Session", with "Error: " before it when the enable's job had
// not ended (the ending that also asks it off, as the start words say it).
// JSON answers keep "Activating Session".
std::string activateFailureHeading(const std::exception& error, const std::string& target, std::int32_t instance);

// What a failed undo of a text (`target` "textredirection") or USB
// ("usbredirection") start leaves, as every ending of those starts says it:
// refused, "Error: Disabling Session - Text Redirection is left enabled; see
// it with '-t textredirection[N] show'" ("Error: Failed to disable USBR
// SAP"); its reply or its job lost, or its job not ended, "Error: Disabling
// Session - the state of Text Redirection is not known; see it with ..."
// ("Error: Disabling USBR SAP - its state is not known; see it with ...").
// When `account` (the start's) holds the service it enabled and nothing was
// sent for it since, a lost undo says so as a lost enable does: "Error:
// Disabling Session - the state of the Text Redirection access point is not
// known, and the Text Redirection service it enabled is left enabled; see
// them with ..." ("Error: Disabling USBR SAP - the state of the USB
// Redirection access point ...").
std::string undoFailureHeading(const std::string& target, std::int32_t instance, bool notKnown,
                               const pelk::ChangeAccount* account = pelk::ChangeAccount::current());

// After a signal, which ends the command without a word of its own: an undo
// in `account` that did not go through, once, in undoFailureHeading's words
// (not known when one of them is), with its reason.
void reportFailedUndos(const pelk::ChangeAccount& account, const std::string& target, std::int32_t instance);

// After an enable that failed with `error`: when its job had not ended (and
// was asked off), the undos of `account` that did not go through, as
// reportFailedUndos says them; nothing otherwise.
void reportUndosAfterRunningJob(const std::exception& error, const pelk::ChangeAccount& account,
                                const std::string& target, std::int32_t instance);

}  // namespace vantrel
