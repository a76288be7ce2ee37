// The processor target.
#include "commands/hardware/ProcessorTarget.h"

#include "cim/core/Associations.h"
#include "cim/hardware/ProcessorInfo.h"
#include "commands/CollectionBuilders.h"
#include "commands/InstanceCollectors.h"
#include "commands/SubTargetWalk.h"
#include "commands/hardware/FanTarget.h"
#include "commands/hardware/PhysicalAssetTarget.h"
#include "commands/hardware/ProcessorRecord.h"
#include "commands/hardware/SensorTarget.h"
#include "commands/TextOutput.h"
#include "core/CommandContext.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"
#include "help/Help.h"

#include <array>
#include <string_view>

namespace vantrel {

namespace {

// The system-wide lists the processor offers; they are not narrowed to it.
constexpr std::array<std::string_view, 4> kEnumerateWords{"sensor", "fan", "memory", "asset"};

}  // namespace

// Takes the cursor by value and moves it on, so the enumeration is used up by this call.
// openTarget uses it to turn the cursor it has opened into processor handles.
std::vector<pelk::CIMHandle<pelk::CIM_Processor>> collectProcessors(const CCmdOption& options,
                                                                    pelk::CIMEnumerationCursor cursor,
                                                                    std::int32_t index)
{
    return collectClassInstances<pelk::CIM_Processor>(options, std::move(cursor), index);
}

int openProcessorTarget(const TargetStep& step)
{
    return openTarget<CProcessorJsonIo>(step, &pelk::CIM_Processor::enumerate, collectProcessors);
}

// The first template argument gathers the infos and the second turns an info into a record; show
// uses the same second function, so both outputs have the same members.
int enumerateProcessors(TargetType type)
{
    return enumerateInstances<pelk::collectProcessorInfo, makeProcessorDispatcher>(type);
}

// Maps the type of the next path word to a function that opens it. The openers use this target's
// own instance_, so they must run while the target still exists.
int CProcessorJsonIo::execute()
{
    return subTargetPathStep(*this, [this](TargetType type) -> SubTargetOpen {
        if (type == lookupTargetType("fan")) {
            // The cursor comes from the processor's associations and not from a class enumeration,
            // so only fans tied to this processor can be opened; collectFans reads either kind.
            return [this](const TargetStep& step) {
                return openTarget<CFanJsonIo>(
                    step, [this](pelk::IClient* client) { return pelk::getProcessorFans(client, instance_); },
                    collectFans);
            };
        }
        if (type == lookupTargetType("sensor")) {
            return sensorBelowProcessor(instance_);
        }
        if (type == lookupTargetType("asset")) {
            return openAssetBelow(instance_, [](pelk::IClient* client, const auto& processor) {
                return pelk::getRealizingPhysicalElements(client, processor, std::vector<std::string>{});
            });
        }
        // Types without an opener end here. Memory is one of them: it can be enumerated from a
        // processor but not opened below it.
        return {};
    });
}

int CProcessorJsonIo::executeThis()
{
    const std::vector<std::string> words = CommandContext::current().words;
    if (words.empty()) {
        return reportMissingCommandWord(jsonOutput_, "Invalid Command", printProcessorHelp);
    }
    if (equalsIgnoreCase(words[0], "show")) {
        return show();
    }
    if (words[0] != "enumerate") {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidCommand, words[0]), "");
        return -1;
    }
    return enumerateWord(words);
}

// Reads the capabilities from the opened instance and shows them under the number it was opened
// with.
int CProcessorJsonIo::show()
{
    const std::int32_t number = openedInstanceNumber();
    return showRecord(makeProcessorDispatcher(pelk::collectProcessorCapabilities(instance_), number), jsonOutput_);
}

// Expects words[0] to be "enumerate" already and checks the length before it reads words[1]. The
// word must equal an entry of the table exactly: "fan" builds the fan collection, while "Fan" runs
// through the loop and is reported as an invalid request.
int CProcessorJsonIo::enumerateWord(const std::vector<std::string>& words)
{
    if (words.size() < 2) {
        reportResult(-1, "enumerate needs to be followed by the type", "");
        return -1;
    }
    for (std::string_view word : kEnumerateWords) {
        if (words[1] == word) {
            return *buildCollection(words[1]);
        }
    }
    reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidEnumerateRequest, words[1]), "");
    return -1;
}

}  // namespace vantrel
