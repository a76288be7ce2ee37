// The form every value-map table takes: rows of inclusive code ranges and
// their texts, looked up in order. A code no row covers has the empty text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

namespace pelk {

struct CodeRange {
    std::uint32_t from;
    std::uint32_t to;
    const char* text;
};

using CodeTable = std::initializer_list<CodeRange>;

inline std::string lookupCode(CodeTable rows, std::uint32_t value)
{
    for (const CodeRange& row : rows) {
        if (value >= row.from && value <= row.to) {
            return row.text;
        }
    }
    return {};
}

}  // namespace pelk
