// The batch run: every entry of a JSON batch runs at once on its own thread,
// and one JSON report gathers each entry's status, time and output.
#pragma once

#include "core/CmdOption.h"
#include "core/CommandRegistry.h"

#include <string>
#include <vector>

namespace vantrel {

// Runs every batch entry of `record` and prints the report; 0, whatever the
// entries' outcome, or -1 when the report could not be written to its file.
int runBatch(const CommandRegistry& registry, CCmdOption& record);

struct BatchResults {
    std::vector<int> statuses;
    std::vector<double> elapsedSeconds;
    std::vector<std::string> capturedResults;
};

// The body of worker `index`: reads its entry, runs its command, collects its output.
void runBatchDevice(const CommandRegistry& registry, std::size_t index, const CCmdOption& mainRecord,
                    BatchResults& results);

}  // namespace vantrel
