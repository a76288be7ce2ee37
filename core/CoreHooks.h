// Entry points of later layers that the command-line core calls: JSON input,
// the batch run, the JSON-mode switch, the client libraries and the relay.
// Until a layer is linked in, its entry reports that the function is not
// supported (or does nothing where there is nothing to undo).
#pragma once

#include "core/CmdOption.h"

#include <string>
#include <vector>

namespace vantrel {

// Reads a JSON input (one object or a batch) into the record and the words;
// -1 on failure.
int readJsonInput(const std::string& content, CCmdOption& record, std::vector<std::string>& words);
// Runs every batch entry of the record, one worker each, and prints the report.
int runBatch(CCmdOption& record);
// Routes a JSON-mode command; returns its result.
int dispatchJsonCommand(const std::vector<std::string>& words);
// Prepares the client libraries for one command (class-keys file, socket library).
int loadCIMClassKeys(const std::string& fileName);
// Releases the client libraries' per-command process state.
void releaseClientLibraryState();
// Closes the cloud relay client when one is open.
void closeVESKObject();

}  // namespace vantrel
