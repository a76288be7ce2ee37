// What the output records and the commands of the instance targets share: the
// record's identity members, the writing of optional texts, the instance
// number of the opened path word, and the answer to "show".
#pragma once

#include "core/JsonSerializable.h"
#include "help/HelpFramework.h"

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vantrel {

// A list property the instance may not have ("N/A" in JSON when absent).
using OptionalList = std::optional<std::vector<std::string>>;

// An output record that is only ever written.
class TargetRecord : public IJsonSerializable {
public:
    bool fromJson(const Json::Value&) override { return true; }

    std::int32_t instanceNumber = -1;
    std::string odataId;
    std::string odataType;

    void setIdentity(std::int32_t number, std::string id, std::string type);

protected:
    // "@odata.id" and "@odata.type" when set, and "InstanceNumber".
    void writeIdentity(Json::Value& out) const;
};

// The column where the values of a record's text block start.
inline constexpr int kRecordLabelWidth = 28;

// Sets `key` to `text` unless the text is empty.
void setTextMember(Json::Value& out, const char* key, const std::string& text);
// The same for each member in turn.
void setTextMembers(Json::Value& out, std::initializer_list<std::pair<const char*, const std::string&>> members);
// The list as a JSON array, "N/A" when absent.
void writeOptionalList(Json::Value& out, const char* key, const OptionalList& list);
// The count as a JSON unsigned integer of its full width, "N/A" when absent.
void writeOptionalCount(Json::Value& out, const char* key, const std::optional<std::uint64_t>& count);

// The bracketed number of the path word just opened (the one before the
// thread's target index); 0 before any word was consumed.
std::int32_t openedInstanceNumber();

// "show": the record as a JSON document, or its text block (verbose as the
// thread's command asks); 0. When a read of the record failed, the failure
// is reported (in JSON output instead of the record) and -1 is returned
// (showReadRecord, FailedReadReport.h).
int showRecord(const IJsonSerializable& record, bool jsonOutput);

// A target reached without a command word: `jsonMessage` as the JSON answer,
// else the target's help; -1.
int reportMissingCommandWord(bool jsonOutput, const std::string& jsonMessage,
                             void (*help)(const HelpWords& words, std::size_t index));

}  // namespace vantrel
