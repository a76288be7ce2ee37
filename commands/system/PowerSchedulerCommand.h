// The "powerscheduler" command: timed power operations kept by the maker's
// power scheduler (add, update, delete, clear), each reported as a message.
#pragma once

#include <functional>

namespace vantrel {

// Runs the words of the thread's command; the sub-command's result, or -1.
// std::runtime_error when the thread's context is not initialised.
int doPowerscheduler();

// Runs `operation`; a std::exception (an empty operation counts as one) is
// reported as "Error: Operation failed" with its text as verbose detail and
// gives -1.
int runGuarded(const std::function<int()>& operation);

// The sub-commands, reading the words from word 2 on: add DateTime
// PowerOperation Name; update Name NewDateTime NewPowerOperation; delete Name;
// clear. 0 on success, -1 on failure.
int addPowerSchedule();
int updatePowerSchedule();
int deletePowerSchedule();
int clearPowerSchedules();

}  // namespace vantrel
