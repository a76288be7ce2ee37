// The power operation words of the power scheduler.
#include "commands/system/PowerOperationWords.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string_view>
#include <unordered_map>

namespace vantrel {

namespace {

// Turns the words of a scheduled power operation into numbers. powerOperationCode looks a word up
// in this table first and parses it as a number only when it is not there; powerOperationText
// builds on that result. The keys are views of string literals, so they stay valid as long as the
// table does.
const std::unordered_map<std::string_view, int>& powerOperationTable()
{
    static const std::unordered_map<std::string_view, int> table = {
        {"on", 2},           {"On", 2},
        {"ON", 2},           {"sleeplight", 3},
        {"sleep", 4},        {"cycle", 5},
        {"softreset", 5},    {"offhard", 6},
        {"hibernate", 7},    {"turnoff", 8},
        {"off", 8},          {"Off", 8},
        {"OFF", 8},          {"cyclehard", 9},
        {"reset", 10},       {"hardreset", 10},
        {"diagnosticinterrupt", 11}, {"offgraceful", 12},
        {"shutdown", 12},    {"offhardgraceful", 13},
        {"restart", 14},     {"resetgraceful", 14},
        {"cycleoffsoft", 15}, {"cycleoffhard", 16},
    };
    return table;
}

}  // namespace

int powerOperationCode(const std::string& word)
{
    const auto& table = powerOperationTable();
    if (const auto found = table.find(word); found != table.end()) {
        return found->second;
    }
    const char* begin = word.c_str();
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(begin, &end, 10);
    // Where long is wider than int, the INT limits catch what strtol still accepts; errno catches
    // what long cannot hold. "12abc" passes and gives 12.
    if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) {
        return -1;
    }
    return static_cast<int>(value);
}

std::string powerOperationText(const std::string& word)
{
    const int code = powerOperationCode(word);
    return code < 0 ? word : std::to_string(code);
}

}  // namespace vantrel
