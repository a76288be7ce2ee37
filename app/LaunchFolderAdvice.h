// What a user refused at start-up ("Please launch the application from the
// installation folder.") can do about it: which registry file was read and
// what it lacked.
#pragma once

#include <string>

namespace vantrel {

// Refuses the start: "Please launch the application from the installation
// folder." on standard output, as a failed OutputResult document (the advice
// its verbose part) when `json` (the arguments ask for JSON input, whose
// standard output carries documents only), and the advice on standard error.
void refuseLaunch(const std::string& subKey, bool json);

// One line naming VANTREL_REGISTRY_FILE, the file it led to and what that file
// lacks for the installation recorded under `subKey`; or, when the program's
// own folder cannot be read (no /proc), that /proc is needed.
std::string launchFolderAdvice(const std::string& subKey);

}  // namespace vantrel
