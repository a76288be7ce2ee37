#include "events/ParseAlertCommand.h"

#include "core/CommandContext.h"
#include "core/OutputResult.h"
#include "events/AlertParse.h"

namespace vantrel::events {
namespace {

struct ParsedAlertResult {
    ParsedAlert alert;
    bool delivered = false;
};

int onParsedAlert(AlertMap alert, const void*, void* argument) {
    auto* result = static_cast<ParsedAlertResult*>(argument);
    result->alert.pairs = std::move(alert);
    result->delivered = true;
    return 0;
}

}  // namespace

void ParsedAlert::toJson(Json::Value& out) const {
    out = Json::Value(Json::objectValue);
    for (const auto& [name, value] : pairs) out[name] = value;
}

int parseAlertJson() {
    const CommandContext& context = CommandContext::current();
    if (context.words.size() < 2) return 0;
    ParsedAlertResult parsed;
    AlertMapSink sink{onParsedAlert, nullptr, &parsed};
    EventCallbackRecord record{forwardAsMapWithArgument, &sink};
    parseAlert(context.words[1], EventDelivery{eventToPropertyList, &record});
    // A malformed alert was said on standard error; the agent gets the same
    // reason as its answer, and the failure as the exit code.
    if (!parsed.delivered) return reportFailure("Error: Failed to parse event data - malformed XML packet");
    writeJson(&parsed.alert);
    return 0;
}

}  // namespace vantrel::events
