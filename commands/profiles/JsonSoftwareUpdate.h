// The JSON-mode "softwareupdate start <n> <URI>" request: checks that the n-th
// software identity can be updated, then installs through the install command
// of the software target, which writes the answer.
#pragma once

namespace vantrel {

// Every outcome is written as the request's answer; 0 when the install ran
// and succeeded, else -1.
int jsonSoftwareUpdateCommand();

}  // namespace vantrel
