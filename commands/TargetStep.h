// Opening one target of the target path: what the root hands to a target's
// open step, and the guarded procedure that finds the instance, builds the
// target's command object around it and walks on in that object.
#pragma once

#include "cim/core/CIMEnumerationCursor.h"
#include "core/CmdOption.h"
#include "wsman/IClient.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vantrel {

// One path word being opened. The references live as long as the root's step.
struct TargetStep {
    pelk::IClient& connection;
    CCmdOption& options;
    // -2 every instance, n >= 0 the instance at position n, others select nothing.
    std::int32_t instance;
    // Position of the word in the target path.
    std::uint64_t wordIndex;
    // "No matching instance found in '<word>'".
    std::string notFound;
};

// The open step of one target type; the command's result.
using TargetHandler = int (*)(const TargetStep& step);

// Reports the step's not-found message with code -1 and, when the
// enumeration failed, why (reportReadFailure); gives -1.
int reportTargetNotFound(const TargetStep& step);

// Runs `open` inside the target-step scope of the reporting boundary
// (FailureReport.h): a lost connection and a CIM error are reported there,
// every other exception passes on. The guard covers the opened target's whole
// run, so a CIM error of a target's command is reported here too.
int guardOpenStep(const TargetStep& step, const std::function<int()>& open);

// Sets the thread's count of consumed path words.
void setTargetIndex(std::uint64_t index);

// Advances the walk past the step's word and runs the opened target's path step.
template <class Command>
int continueWalk(const TargetStep& step, Command& target)
{
    setTargetIndex(step.wordIndex + 1);
    return target.execute();
}

// The open step of a table row: enumerate the class, collect the instance(s)
// the word selects, build `Command` around a copy of the first and walk on.
// `enumerate(client)` gives the cursor, `collect(options, cursor, instance)`
// a vector of elements.
template <class Command, class Enumerate, class Collect>
int openTarget(const TargetStep& step, Enumerate enumerate, Collect collect)
{
    return guardOpenStep(step, [&]() -> int {
        auto elements = collect(step.options, enumerate(&step.connection), step.instance);
        if (elements.empty()) {
            return reportTargetNotFound(step);
        }
        Command target(elements.front());
        return continueWalk(step, target);
    });
}

}  // namespace vantrel
