// The value forms the network endpoint records share: a date-time in the CIM
// text form, an unsigned count in decimal, each "N/A" when absent.
#pragma once

#include "wsman/CIMDateTime.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vantrel {

inline std::string cimDateTimeOrNA(const std::optional<pelk::CCIMDateTime>& value)
{
    return value ? value->toString() : std::string("N/A");
}

template <class T>
std::string decimalOrNA(const std::optional<T>& value)
{
    return value ? std::to_string(*value) : std::string("N/A");
}

}  // namespace vantrel
