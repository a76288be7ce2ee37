// The targets of the maker's own classes (vesk, diskinfo, powerscheduler):
// they hold a bare instance, found by enumerating the class by name, and
// "enumerate <word>" lists every instance of the class.
#pragma once

#include "commands/EnumerateRecords.h"
#include "commands/InstanceCollectors.h"
#include "commands/TargetJsonIo.h"
#include "commands/TargetStep.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"

#include <exception>
#include <optional>
#include <vector>

namespace vantrel {

// A target built around a copy of one instance of a maker class.
class CMakerInstanceJsonIo : public CTargetJsonIo {
public:
    explicit CMakerInstanceJsonIo(const pelk::CCIMInstance& instance) : instance_(instance) {}

protected:
    pelk::CCIMInstance instance_;
};

// The instances of `className` that the selection (-2 every one) picks.
std::optional<std::vector<pelk::CCIMInstance>> collectMakerInstances(pelk::IClient& connection,
                                                                     const CCmdOption& options,
                                                                     const char* className, std::int32_t instance);

// The open step: the instance the path word selects, `Command` built around it.
template <class Command>
int openMakerTarget(const TargetStep& step, const char* className)
{
    return guardOpenStep(step, [&]() -> int {
        const auto instances = collectMakerInstances(step.connection, step.options, className, step.instance);
        if (!instances || instances->empty()) {
            return reportTargetNotFound(step);
        }
        Command target(instances->front());
        return continueWalk(step, target);
    });
}

// "enumerate <word>": `make(instance, i)` for every instance. A failure while
// listing is reported as the resource not found, with its text as detail.
template <class Make>
int enumerateMakerInstances(TargetType type, const char* className, Make make)
{
    // A connection that cannot be made is the command's failure, not the list's.
    enumerateConnection();
    try {
        return enumerateRecords(
            type,
            [&](pelk::IClient& client) {
                return collectMakerInstances(client, CommandContext::instance().getOptions(), className,
                                             pelk::kAllInstances);
            },
            make);
    } catch (const std::exception& error) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::NotFound, resourceTypeName(type)), error.what());
        return -1;
    }
}

}  // namespace vantrel
