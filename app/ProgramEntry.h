// The spine of vantrel: the launch-folder check, one command, the interactive
// shell, and the registry reads behind the installation check.
#pragma once

#include "core/CmdOption.h"

#include <string>
#include <vector>

namespace vantrel {

inline constexpr const char* kInstallationSubKey = "SOFTWARE\\Norvex\\Vantrel 9.0";

// The process entry: returns the exit code.
int vantrelMain(int argc, char** argv);

// Runs one command (or the shell for the word "shell"); never lets an exception
// out: a failure is reported and gives -1. The client libraries' process-wide
// state is released afterwards unless `releaseSharedState` is false (batch
// workers: the batch releases it once, after every worker has ended).
int runCommand(const CCmdOption& options, const std::vector<std::string>& words,
               bool releaseSharedState = true);

// Reads commands at the "vantrel>" prompt until an empty line, "exit" or "quit".
int runShell(const CCmdOption& startOptions);

// True when the running program lies in the "bin" folder of the installation
// path recorded under `subKey`.
bool checkLaunchFolder(const std::string& subKey);
bool getInstallationPath(const std::string& valueName, std::string& out, const std::string& subKey);
bool readRegistryString(const std::string& subKey, const std::string& valueName, std::string& out);

// Splits a shell line into words at blanks.
std::vector<std::string> splitShellLine(const std::string& line);

}  // namespace vantrel
