// Reporting an instance that failed during a walk.
#include "commands/InstanceFailureReport.h"

#include "commands/BaseExec.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"

#include <cstdio>

namespace vantrel {

void InstanceFailureReport::instanceFailed(std::int32_t position, const pelk::ECIMError& error)
{
    if (isJsonOutput(options_)) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::ErrorGettingInstance, position), error.what());
        return;
    }
    std::fprintf(stderr, "Error getting instance %d\n", position);
    if (options_.verbose) {
        std::fprintf(stderr, "Error: %s\n", error.what());
    }
}

}  // namespace vantrel
