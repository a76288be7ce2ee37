// Reporting an instance that failed during a walk.
#include "commands/InstanceFailureReport.h"

#include "commands/BaseExec.h"
#include "commands/FailureReport.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"

#include <cstdio>

namespace vantrel {

void InstanceFailureReport::instanceFailed(std::int32_t position, const pelk::ECIMError& error)
{
    const std::string message = CMessageCatalog::format(CatalogCode::ErrorGettingInstance, position);
    if (isJsonOutput(options_)) {
        reportResult(-1, message, error.what());
        return;
    }
    // An error without a reason prints the message line alone.
    std::fprintf(stderr, "%s\n", withReasonLine(message, error.reason()).c_str());
    // The error's full text is added only in verbose text output; the JSON record above carries it
    // at any verbosity.
    if (options_.verbose) {
        std::fprintf(stderr, "Error: %s\n", error.what());
    }
}

}  // namespace vantrel
