// The spine of vantrel: the launch-folder check, the reading of the command
// line, and the registry reads behind the installation check.
#pragma once

#include "core/CommandRegistry.h"

#include <string>
#include <vector>

namespace vantrel {

inline constexpr const char* kInstallationSubKey = "SOFTWARE\\Norvex\\Vantrel 9.0";

// The process entry: returns the exit code. `args` are the command line's
// words past the program's name (ProgramArguments), wiped once parsed;
// `registry` holds the handlers of the command libraries.
int vantrelMain(std::vector<std::string>& args, const CommandRegistry& registry);

// True when the running program lies in the "bin" folder of the installation
// path recorded under `subKey`.
bool checkLaunchFolder(const std::string& subKey);
bool getInstallationPath(const std::string& valueName, std::string& out, const std::string& subKey);
bool readRegistryString(const std::string& subKey, const std::string& valueName, std::string& out);

}  // namespace vantrel
