// Native CIM date-time, kept as its 25-character text: a timestamp
// yyyymmddhhmmss.mmmmmm+ooo (offset in minutes) or an interval
// ddddddddhhmmss.mmmmmm:000.
#pragma once

#include "wsman/cmpi/CMPIObject.h"

#include <cstdint>
#include <string>

namespace pelk {

class CMPIString;

class CMPIDateTime final : public CMPIObject {
public:
    explicit CMPIDateTime(std::string text) : text_(std::move(text)) {}

    // The 25-character text as a new string the caller owns.
    CMPIPtr<CMPIString> getStringFormat(CMPIStatus* rc = nullptr) const;
    bool isInterval(CMPIStatus* rc = nullptr) const;
    CMPIPtr<CMPIDateTime> clone(CMPIStatus* rc = nullptr) const;

private:
    std::string text_;
};

// The zero interval.
CMPIPtr<CMPIDateTime> CMNewDateTime(CMPIStatus* rc = nullptr);
// A timestamp in the local time zone, or an interval, from microseconds.
CMPIPtr<CMPIDateTime> CMNewDateTimeFromBinary(std::uint64_t microseconds, bool interval, CMPIStatus* rc = nullptr);
// The text as it is when it has 25 characters and '+', '-' or ':' at index
// 21; any other text gives status 4 and no object.
CMPIPtr<CMPIDateTime> CMNewDateTimeFromChars(const char* text, CMPIStatus* rc = nullptr);

}  // namespace pelk
