// The spine of vantrel: the launch-folder check, the reading of the command
// line, and the registry reads behind the installation check.
#pragma once

#include "core/CommandRegistry.h"

#include <string>

namespace vantrel {

inline constexpr const char* kInstallationSubKey = "SOFTWARE\\Norvex\\Vantrel 9.0";

// The process entry: returns the exit code. `registry` holds the handlers of
// the command libraries.
int vantrelMain(int argc, char** argv, const CommandRegistry& registry);

// True when the running program lies in the "bin" folder of the installation
// path recorded under `subKey`.
bool checkLaunchFolder(const std::string& subKey);
bool getInstallationPath(const std::string& valueName, std::string& out, const std::string& subKey);
bool readRegistryString(const std::string& subKey, const std::string& valueName, std::string& out);

}  // namespace vantrel
