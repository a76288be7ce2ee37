// Any bytes as JSON option input (-ji file, -jdo line): one option object or a
// batch, each batch entry then read again as the batch run reads it, with its
// own record deciding how its errors are reported.
#include "core/CmdOption.h"
#include "core/CommandContext.h"
#include "core/JsonInput.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace vantrel;

// `input` (the text, or a batch entry's value) read as `read` reads it.
template <typename Input, typename Read>
void readAs(const Input& input, CCmdOption& record, Read read)
{
    std::vector<std::string> words;
    record.jsonMode = true;
    ParsingOptionsScope reporting(record);
    try {
        (void)read(input, record, words);
    } catch (const std::exception&) {
        // What the reader throws is refused input: the program entry and the
        // batch run both catch it and report invalid arguments.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CCmdOption record;
    readAs(std::string(reinterpret_cast<const char*>(data), size), record, readJsonInput);
    for (const Json::Value& entry : record.batchEntries) {
        CCmdOption entryRecord;
        readAs(entry, entryRecord, readJsonValue);
    }
    return 0;
}
