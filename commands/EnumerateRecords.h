// The common procedure of the enumerate handlers: collect the records of one
// target type, then write one collection document (JSON output) or print each
// record (text output).
#pragma once

#include "commands/FailedReadReport.h"
#include "core/TargetVocabulary.h"
#include "wsman/IClient.h"

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

// The handler's connection (made on first use and kept by the thread's context).
pelk::IClient& enumerateConnection();
// "<resource name>(s) not found" for the type, reported with -1 and, when
// the enumeration failed, why (reportReadFailure); gives -1.
int reportNothingToEnumerate(TargetType type);
bool enumerateAsJson();
bool enumerateVerbose();
// Writes the collection document of `type` with `members` as "Members".
void writeCollection(TargetType type, Json::Value members);

// `collect(connection)` gives an optional vector of records (no value: the
// collection failed); `make(record, i)` gives the record's output record, an
// IJsonSerializable, with instance number i (its position in the list). A
// failed read of the records (cim/core/SecondaryRead.h) is reported after
// them, and in JSON output instead of them; the handler then gives -1.
template <class Collect, class Make>
int enumerateRecords(TargetType type, Collect collect, Make make)
{
    pelk::IClient& connection = enumerateConnection();
    const auto records = collect(connection);
    if (!records || records->empty()) {
        return reportNothingToEnumerate(type);
    }
    const bool json = enumerateAsJson();
    Json::Value members(Json::arrayValue);
    for (std::size_t i = 0; i < records->size(); ++i) {
        const auto output = make((*records)[i], static_cast<std::int32_t>(i));
        if (json) {
            Json::Value member;
            output.toJson(member);
            members.append(member);
        } else {
            output.print(enumerateVerbose());
        }
    }
    // A listing with rows that could not be read is no whole listing: text
    // output says what failed below the records, JSON output says it instead.
    if (json && failedReadsNoted()) {
        return reportFailedReads();
    }
    if (json) {
        writeCollection(type, std::move(members));
    }
    return reportFailedReads();
}

}  // namespace vantrel
