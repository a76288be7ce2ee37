// The raw command: five WS-Management operations on any class or resource
// URI, without the typed object layer ("raw ein|ei|gi|si|im ..."). Listings
// go to standard output as they are read; failures are reported as every
// text-mode command reports them.
#pragma once

#include <string>
#include <vector>

namespace vantrel {

// Runs the thread's command words (word 0 "raw"): 0, or -1 after the help
// or a report. std::runtime_error when the context is not initialised.
int doRaw();

// The operations, each given the whole command words; 0 or -1.
int rawEnumerateInstanceNames(const std::vector<std::string>& words);
int rawEnumerateInstances(const std::vector<std::string>& words);
int rawGetInstance(const std::vector<std::string>& words);
// Reads the instance, sets the assigned properties as strings and writes it back.
int rawSetInstance(const std::vector<std::string>& words);
// Prints the method's return value and string outputs; a non-zero return
// value is a failure (-1, reported after the status line).
int rawInvoke(const std::vector<std::string>& words);

}  // namespace vantrel
