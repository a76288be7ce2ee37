/*
 * Runs one command inside another through an entry function registered beforehand. The nested run
 * overwrites the thread's command context and does not put the outer one back, so a caller must
 * copy what it still needs first.
 */
#include "commands/NestedTargetRun.h"

#include "commands/FailureReport.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"
#include "core/TargetVocabulary.h"

#include <atomic>

namespace vantrel {
namespace {

std::atomic<int (*)()> nestedTargetEntry{nullptr};

}  // namespace

void setNestedTargetEntry(int (*entry)())
{
    nestedTargetEntry.store(entry);
}

int runNestedTargetPath(CCmdOption options, const std::string& targetPath, const std::vector<std::string>& words)
{
    int (*entry)() = nestedTargetEntry.load();
    if (entry == nullptr) {
        reportError(-1, "No command tree to run " + targetPath);
        return -1;
    }
    options.targetPath = targetPath;
    // The targets must be split before initialize receives the options.
    options.targets = splitTargetPath(options.targetPath);
    CommandContext& context = CommandContext::current();
    context.initialize(options, words);
    context.targetIndex = 0;
    return runReportingFailures(FailureScope::jsonCommand, entry);
}

}  // namespace vantrel
