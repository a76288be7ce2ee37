// JSON option input (-ji, -jdo and batch entries): one option object, or a batch
// object whose entries are kept as read (JSON values) for the batch run.
#pragma once

#include "core/CmdOption.h"

#include <string>
#include <vector>

namespace vantrel {

// Reads `text` into the record and the command words; 0, or -1 after reporting why.
int readJsonInput(const std::string& text, CCmdOption& record, std::vector<std::string>& words);

// As readJsonInput, for input read already (a batch entry): its texts reach
// the record as they are, byte for byte, as when the same object is the
// whole input. Throws what the record's reading throws for a value that is
// no option object.
int readJsonValue(const Json::Value& root, CCmdOption& record, std::vector<std::string>& words);

// Check the scheme and port lists of a JSON input and fold them into the record.
int validateSchemes(CCmdOption& record);
int validatePorts(CCmdOption& record);

}  // namespace vantrel
