#include "commands/TargetRecord.h"

#include "commands/FailedReadReport.h"
#include "core/CommandContext.h"
#include "core/OutputResult.h"
#include "core/TargetVocabulary.h"

namespace vantrel {

void TargetRecord::setIdentity(std::int32_t number, std::string id, std::string type)
{
    instanceNumber = number;
    odataId = std::move(id);
    odataType = std::move(type);
}

void TargetRecord::writeIdentity(Json::Value& out) const
{
    setTextMember(out, "@odata.id", odataId);
    setTextMember(out, "@odata.type", odataType);
    out["InstanceNumber"] = instanceNumber;
}

void setTextMember(Json::Value& out, const char* key, const std::string& text)
{
    if (!text.empty()) {
        out[key] = text;
    }
}

void setTextMembers(Json::Value& out, std::initializer_list<std::pair<const char*, const std::string&>> members)
{
    for (const auto& [key, text] : members) {
        setTextMember(out, key, text);
    }
}

void writeOptionalList(Json::Value& out, const char* key, const OptionalList& list)
{
    writeStringArray(out, key, list.value_or(std::vector<std::string>{}), list.has_value());
}

void writeOptionalCount(Json::Value& out, const char* key, const std::optional<std::uint64_t>& count)
{
    out[key] = count ? Json::Value(static_cast<Json::UInt64>(*count)) : Json::Value("N/A");
}

std::int32_t openedInstanceNumber()
{
    CommandContext& context = CommandContext::instance();
    const CCmdOption& options = context.getOptions();
    return context.targetIndex > 0 ? parseInstanceIndex(options.targets[context.targetIndex - 1]) : 0;
}

int showRecord(const IJsonSerializable& record, bool jsonOutput) { return showReadRecord(record, jsonOutput); }

int reportMissingCommandWord(bool jsonOutput, const std::string& jsonMessage,
                             void (*help)(const HelpWords& words, std::size_t index))
{
    if (jsonOutput) {
        reportError(-1, jsonMessage);
    } else {
        help({}, 0);
    }
    return -1;
}

}  // namespace vantrel
