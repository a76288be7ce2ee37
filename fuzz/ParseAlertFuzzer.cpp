// Any bytes as the alert text of the management agent's "parsealert" word:
// run through the event sink's request handling as the word runs it, the
// properties collected into the JSON object it answers with, written out.
#include "events/AlertParse.h"
#include "events/ParseAlertCommand.h"

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

using namespace vantrel::events;

int collect(AlertMap alert, const void*, void* argument)
{
    static_cast<ParsedAlert*>(argument)->pairs = std::move(alert);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ParsedAlert parsed;
    AlertMapSink sink{collect, nullptr, &parsed};
    EventCallbackRecord record{forwardAsMapWithArgument, &sink};
    parseAlert(std::string(reinterpret_cast<const char*>(data), size), EventDelivery{eventToPropertyList, &record});
    Json::Value answer;
    parsed.toJson(answer);
    (void)Json::writeString(Json::StreamWriterBuilder(), answer);
    return 0;
}
