// The sub-target table of the computersystem target and its enumerate table.
#include "commands/system/SubTargets.h"

#include "commands/system/ComputerSystemJsonIo.h"
#include "core/MessageCatalog.h"
#include "core/OutputResult.h"

#include <functional>
#include <map>
#include <string_view>
#include <unordered_map>

namespace vantrel {

namespace {

// The command targets of these kinds come with their own features; until a
// kind is built in, its hand-over finds nothing to open.
int notBuiltIn(const SubTargetStep& step)
{
    reportError(-1, step.notFound);
    return -1;
}

// The list builders of kinds that are not built in report their kind's
// not-found message.
int nothingListed(const char* message)
{
    reportResult(-1, message, "");
    return -1;
}

}  // namespace

SubTargetHandler subTargetHandler(TargetType type)
{
    static const std::map<TargetType, SubTargetHandler> handlers = [] {
        std::map<TargetType, SubTargetHandler> byType;
        for (std::string_view word : {"processor", "memory", "sensor", "fan", "user", "asset"}) {
            byType.emplace(lookupTargetType(word), notBuiltIn);
        }
        return byType;
    }();
    auto found = handlers.find(type);
    return found == handlers.end() ? nullptr : found->second;
}

int CComputerSystemJsonIo::enumerateSubcomponents(const std::vector<std::string>& words)
{
    if (words.size() < 2) {
        reportResult(-1, "enumerate needs to be followed by the type", "");
        return -1;
    }
    static const std::unordered_map<std::string, std::function<int()>> builders = {
        {"bootconfig", [] { return nothingListed("Boot Configuration(s) not found"); }},
        {"asset", [] { return nothingListed("Physical Asset(s) not found"); }},
        {"user", [] { return nothingListed("User(s) not found"); }},
        {"fan", [] { return nothingListed("Fan(s) not found"); }},
        {"sensor", [] { return nothingListed("Sensor(s) not found"); }},
        {"memory", [] { return nothingListed("Memory(s) not found"); }},
        {"processor", [] { return nothingListed("Processor(s) not found"); }},
        {"software", [] { return nothingListed("Software(s) not found"); }},
        {"powersupply", [] { return nothingListed("PowerSupply(s) not found"); }},
    };
    auto found = builders.find(words[1]);
    if (found == builders.end()) {
        reportResult(-1, CMessageCatalog::format(CatalogCode::InvalidEnumerateRequest, words[1]), "");
        return -1;
    }
    return found->second();
}

}  // namespace vantrel
