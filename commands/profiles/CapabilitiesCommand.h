// The interactive "capabilities" command: lists the management profiles the
// system advertises, asks for one by number, prints what that profile lets a
// console call, and asks whether to go on. Text mode only.
#pragma once

#include <string>

namespace vantrel {

// Runs the command for the thread's CommandContext words ("capabilities"; a
// further word shows the command's help instead). std::runtime_error when the
// context is not initialised; errors of the profile enumeration pass. -1 when
// the profiles could not be listed or a lister failed (the passes still go
// on), else 0: a listing that failed is never a success.
int showCapabilities();

// Runs the lister of the profile whose key (its registered name without
// blanks) is `key`, or says that the profile exposes nothing. A lister's
// error is reported as that profile's, with its reason, and does not leave
// this function; false then.
bool showProfileCapabilities(const std::string& key);

}  // namespace vantrel
