// How vantrel reports records and outcomes: JSON documents to the result file or
// standard output, and outcomes as text lines or as an OutputResult record.
#pragma once

#include "core/JsonSerializable.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace vantrel {

class CCmdOption;

// The JSON form of an outcome: "ErrorCode", "ErrorMessage", "VerboseMessage".
class OutputResult : public IJsonSerializable {
public:
    OutputResult(std::int32_t resultCode, std::string resultMessage, std::string verboseText);

    void toJson(Json::Value& out) const override;
    bool fromJson(const Json::Value& in) override;

    std::int32_t code;
    std::string message;
    std::string verbose;
};

// Serialises `record` (nothing for a null record) and delivers it to the result file
// of the calling thread's options, or to standard output when none is set.
// Needs an initialised CommandContext; its std::runtime_error passes through.
void writeJson(const IJsonSerializable* record);

// Delivers one serialised document: makes it the whole text of `resultFile`
// (ResultFileDelivery.h says where that goes), or writes it to standard output
// when the path is empty. A file that cannot be opened is reported as a failure
// (never to that same file again) and the document is lost.
void writeOutput(const std::string& text, std::string resultFile);

class HeldResultText;
// Writes what `held` holds, once; a failure is reported as writeOutput reports
// one, in JSON, and fails the run (CommandContext::resultFileUnwritten).
void finishHeldResultText(HeldResultText& held);

// Logs an outcome and prints it: as an OutputResult document when the options ask
// for JSON output, else `message` on standard output (code 0) or standard error, and
// "Error: " + `verbose` on standard error when the verbose flag is set.
void reportResult(std::int32_t code, const std::string& message, const std::string& verbose);
void reportError(std::int32_t code, const std::string& message);
// Reports a failed command (code -1) and returns -1, its result.
int reportFailure(const std::string& message, const std::string& verbose = "");
// Reports "Function not supported." (4112) for a command or step that is not
// built in, and returns -1.
int reportNotSupported();

// Where a command's running text goes (its steps, prompts, what it serves):
// standard output, or standard error when `options` ask for JSON output, whose
// standard output carries nothing but the JSON documents.
std::ostream& commentaryStream(const CCmdOption& options);

// Sets `object[key]` to an array of `values` when `present`, else to "N/A".
void writeStringArray(Json::Value& object, const std::string& key,
                      const std::vector<std::string>& values, bool present);

// The JSON text of `value` as vantrel writes every document: JsonCpp's stream writer
// with its default settings (tab indentation, " : ", keys in byte order), each
// string and member name made valid UTF-8 first (ValidUtf8.h).
std::string toJsonText(const Json::Value& value);

}  // namespace vantrel
